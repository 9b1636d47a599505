/*
 * Gives Qt ordered fallback families for three font names, used when the named font is missing.
 */
#include "platform/Fonts.h"

#include <QFont>
#include <QStringList>

namespace Fonts {

void InstallSubstitutions()
{
    // Order matters: DejaVu Sans serves only when both earlier families are missing.
    QFont::insertSubstitutions("Comic Sans MS", QStringList{"Comic Neue", "Comic Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("MS Sans Serif", QStringList{"DejaVu Sans", "Liberation Sans"});
    QFont::insertSubstitutions("Arial", QStringList{"Liberation Sans", "DejaVu Sans"});
}

} // namespace Fonts
