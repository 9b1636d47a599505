#pragma once
// A scene file's objects as object controls on a card, for tests and tools that look at a
// scene on screen; saving goes through the document (document/SceneFile.h).
#include <QString>

class TImageCard;

// Places the scene's objects on Card, whose photo must be loaded, as object controls at the
// card's display scale. Returns "" on success, otherwise the message of ReadSceneObjects; no
// object of the scene stays then.
QString PlaceSceneObjects(TImageCard* card, const QString& sceneFile);
