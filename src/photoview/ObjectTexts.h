#pragma once
// The texts of the photo objects, verbatim.
#include "common/ResourceText.h"

namespace ObjectText {
inline QString AddingPictures() { return Res::Text("AddingToPhotoWait"); }
inline QString CancelImport() { return Res::Text("CancelImport"); }
inline QString CannotOpenPicture() { return Res::Text("SelectedPhotoCannotOpen"); }
// Shown in an empty picture object while editing.
inline QString EmptyPicture() { return QStringLiteral("Plaatje"); }
} // namespace ObjectText
