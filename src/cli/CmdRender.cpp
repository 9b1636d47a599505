// glimmora-cli render: opens a photo on a high-quality card as the editor does, applies the
// photo operations in the order given, places a scene's objects and saves through the card.
#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"
#include "cli/CliCommand.h"

#if __has_include("objects/SceneFile.h")
#include "objects/SceneFile.h"
#define GLIM_HAVE_SCENES 1
#endif

#include <QFileInfo>
#include <QTextStream>
#include <vector>

namespace {

const char* const Usage = "  render INPUT OUTPUT [--screen WxH] [--rotate 90|180|270] [--flip H|V] [--bw THRESHOLD]\n"
                          "         [--resize WxH] [--enlarge yes|no] [--scene SCENE.ini] [--allow-damaged]\n"
                          "      opens INPUT as the editor does (display copy for a WxH screen, default 1024x768),\n"
                          "      applies --rotate, --flip, --bw and --resize in the order given, places the scene's\n"
                          "      objects (drawn in the order of their sequence keys) and saves OUTPUT (JPEG for .jpg,\n"
                          "      else BMP); --enlarge answers the question whether to save larger when text would\n"
                          "      become too small (default no). A damaged INPUT is refused and nothing is written,\n"
                          "      unless --allow-damaged saves what could be read";

QSize ParseSize(const QString& text, const QString& what)
{
    const QStringList parts = text.toLower().split(u'x');
    if (parts.size() != 2)
        throw TCliError { what + " must be WIDTHxHEIGHT: " + text, 2 };
    const int w = ParseInt(parts.at(0), what + " width"), h = ParseInt(parts.at(1), what + " height");
    if (w <= 0 || h <= 0)
        throw TCliError { what + " must be positive: " + text, 2 };
    return { w, h };
}

QString SizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

struct TOperation {
    QString Name; // the option without its dashes
    QString Value;
};

// Checks an operation's value before anything is loaded, so a typing error costs no time.
void Validate(const TOperation& op)
{
    if (op.Name == "rotate") {
        const int degrees = ParseInt(op.Value, "--rotate");
        if (degrees != 90 && degrees != 180 && degrees != 270)
            throw TCliError { "--rotate takes 90, 180 or 270: " + op.Value, 2 };
    } else if (op.Name == "flip") {
        if (op.Value.toUpper() != "H" && op.Value.toUpper() != "V")
            throw TCliError { "--flip takes H or V: " + op.Value, 2 };
    } else if (op.Name == "bw") {
        const int threshold = ParseInt(op.Value, "--bw");
        if (threshold < 0 || threshold > 255)
            throw TCliError { "--bw takes a threshold of 0 to 255: " + op.Value, 2 };
    } else if (op.Name == "resize") {
        ParseSize(op.Value, "--resize");
    }
}

void Apply(TImageCard& card, const TOperation& op, QTextStream& out)
{
    if (op.Name == "rotate") {
        const int degrees = ParseInt(op.Value, "--rotate");
        if (!card.RotateImage(degrees))
            throw TCliError { "--rotate failed: " + card.LastError() };
        out << "rotated " << degrees << " degrees clockwise";
    } else if (op.Name == "flip") {
        const QString axis = op.Value.toUpper();
        if (!card.FlipImage(axis == "H" ? 'H' : 'V'))
            throw TCliError { "--flip failed: " + card.LastError() };
        out << (axis == "H" ? "mirrored left to right" : "turned upside down");
    } else if (op.Name == "bw") {
        const int threshold = ParseInt(op.Value, "--bw");
        card.Threshold = threshold;
        card.BackupBitmap(); // as the black-and-white dialog does before switching
        card.SetBlackWhite(true);
        out << "black and white with threshold " << threshold;
    } else if (op.Name == "resize") {
        const QSize size = ParseSize(op.Value, "--resize");
        card.ResizeImage(size.width(), size.height());
        out << "resized to " << SizeText(size);
    }
    if (!card.LastError().isEmpty())
        throw TCliError { "--" + op.Name + " failed: " + card.LastError() };
    out << " (photo now " << SizeText(card.FullPicture.size()) << ")\n";
}

int Run(TCliContext& c)
{
    QStringList positional;
    std::vector<TOperation> operations;
    QSize screen(1024, 768);
    bool enlarge = false, allowDamaged = false;
    QString scene;
    for (int i = 0; i < c.Args.size(); ++i) {
        const QString arg = c.Args.at(i);
        if (!arg.startsWith("--")) {
            positional << arg;
            continue;
        }
        if (arg == "--allow-damaged") {
            allowDamaged = true;
            continue;
        }
        if (i + 1 >= c.Args.size())
            throw TCliError { "option " + arg + " needs a value", 2 };
        const QString value = c.Args.at(++i);
        if (arg == "--screen")
            screen = ParseSize(value, "--screen");
        else if (arg == "--enlarge") {
            if (value != "yes" && value != "no")
                throw TCliError { "--enlarge takes yes or no: " + value, 2 };
            enlarge = value == "yes";
        } else if (arg == "--scene")
            scene = value;
        else if (arg == "--rotate" || arg == "--flip" || arg == "--bw" || arg == "--resize") {
            operations.push_back({ arg.mid(2), value });
            Validate(operations.back());
        } else
            throw TCliError { "unknown option " + arg, 2 };
    }
    if (positional.size() != 2)
        throw TCliError { QStringLiteral("usage:\n") + Usage, 2 };
    const QString input = positional.at(0), output = positional.at(1);
#ifndef GLIM_HAVE_SCENES
    if (!scene.isEmpty())
        throw TCliError { "--scene is not available: this build has no scene files" };
#endif
    if (!QFileInfo(input).isFile())
        throw TCliError { "cannot open " + input + ": no such file" };

    TClientImageCard::SetScreenSize(screen);
    TImageCard card;
    card.resize(screen);
    card.ShowProgress = false;
    card.SequenceOrder = true; // objects are drawn in the order of their sequence keys, as the editor does
    card.AskEnlarge = [&] {
        *c.Out << "text would become too small to read; saving larger: " << (enlarge ? "yes" : "no") << "\n";
        return enlarge;
    };
    card.show(); // a card loads only while it is shown (offscreen here)
    card.SetFilename(input);
    card.LoadImage();
    if (card.Broken())
        throw TCliError { card.PanelHint().isEmpty() ? input + " can not be opened" : card.PanelHint() };
    if (card.FullPicture.isNull())
        throw TCliError { "cannot open " + input };
    if (card.PictureDamaged()) {
        if (!allowDamaged)
            throw TCliError { input + " is damaged (" + card.PictureDamage() + "); " + output
                + " is not written (--allow-damaged saves what could be read)" };
        *c.Err << "glimmora-cli render: warning: " << input << " is damaged (" << card.PictureDamage()
               << "); saving what could be read\n";
    }
    *c.Out << "loaded " << input << ": " << SizeText(card.FullPicture.size()) << ", shown at "
           << SizeText(QSize(card.ImageWidth(), card.ImageHeight())) << " for a " << SizeText(screen) << " screen\n";

    for (const TOperation& op : operations)
        Apply(card, op, *c.Out);

#ifdef GLIM_HAVE_SCENES
    if (!scene.isEmpty()) {
        const QString error = PlaceSceneObjects(&card, scene);
        if (!error.isEmpty())
            throw TCliError { scene + ": " + error };
        *c.Out << "placed " << card.CardObjects().size() << " object(s) from " << scene << "\n";
    }
#endif

    if (!card.Save(output))
        throw TCliError { "cannot save: " + card.LastError() };
    QSize saved;
    const bool known = ReadImageSize(output, saved);
    *c.Out << "saved " << output;
    if (known)
        *c.Out << ": " << (ImageKindOf(output) == TImageKind::Jpeg ? "JPEG" : "BMP") << " " << SizeText(saved);
    *c.Out << "\n";
    return 0;
}

const TCliCommand command("render", Usage, Run, TCliNeeds::Gui);

} // namespace
