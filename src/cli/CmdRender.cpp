// glimmora-cli render: opens a photo as a document, applies the photo operations in the
// order given, adds a scene's objects and saves the document, without any window. The
// screen size only says at which scale the editor would show the photo.
#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "imaging/PlainPixels.h"
#include "cli/CliCommand.h"
#include "document/ComicProject.h"
#include "document/PhotoDocument.h"
#include "document/SceneFile.h"

#include <QFileInfo>
#include <QTextStream>
#include <vector>

namespace {

const char* const Usage = "  render INPUT OUTPUT [--screen WxH] [--rotate 90|180|270] [--flip H|V] [--bw THRESHOLD]\n"
                          "         [--grey] [--resize WxH] [--enlarge yes|no] [--scene SCENE.ini] [--allow-damaged]\n"
                          "         [--full-size]\n"
                          "      opens INPUT as the editor does, without a window (WxH: the screen the editor would\n"
                          "      show it on, default 1024x768, which sets the scale of new objects' default sizes),\n"
                          "      applies --rotate, --flip, --bw, --grey (grey tones) and --resize in the order given, places the scene's\n"
                          "      objects (drawn in the order of their sequence keys) and saves OUTPUT (JPEG for .jpg,\n"
                          "      .jpeg, .jpe and .jfif, PNG for .png, BMP for .bmp or no extension; no other); --enlarge\n"
                          "      answers the question whether to save larger when text would become too small (default\n"
                          "      no). The saved photo is cut to the save limit (about 1.9 megapixels) unless --full-size\n"
                          "      keeps the photo's own size. A damaged INPUT is refused and nothing is written, unless\n"
                          "      --allow-damaged saves what could be read\n"
                          "  render --project PROJECT OUTPUT [--enlarge yes|no]\n"
                          "      saves a project file's photo with its objects drawn in, as the editor saves it";

// render --project: the project's state as a document, saved as the editor saves it.
int RenderProject(TCliContext& c, const QString& project, const QStringList& positional, bool enlarge, bool more)
{
    if (positional.size() != 1 || more)
        throw TCliError { QStringLiteral("usage:\n") + Usage, 2 };
    const QString output = positional.first();
    if (!QFileInfo(project).isFile())
        throw TCliError { "cannot open " + project + ": no such file" };
    TComicState state;
    QString reason;
    const TComicLookup read = ComicProject::Read(project, state, &reason);
    if (read == TComicLookup::None)
        throw TCliError { project + " is not a project file" };
    if (read != TComicLookup::Found)
        throw TCliError { project + " can not be read: " + reason };
    TPhotoDocument doc;
    if (!RestoreComicState(doc, state))
        throw TCliError { project + ": the photo can not be taken" };
    doc.AskEnlarge = [&] { return enlarge; };
    if (!doc.Save(output))
        throw TCliError { "cannot save: " + doc.LastError() };
    *c.Out << "rendered " << project << " (" << doc.Objects().size() << " object(s)) as " << output << "\n";
    return 0;
}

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

void Apply(TPhotoDocument& doc, const TOperation& op, QTextStream& out)
{
    bool done = true;
    if (op.Name == "rotate") {
        const int degrees = ParseInt(op.Value, "--rotate");
        done = doc.TurnPhoto(TurnByDegrees(degrees));
        if (done)
            out << "rotated " << degrees << " degrees clockwise";
    } else if (op.Name == "flip") {
        const QString axis = op.Value.toUpper();
        done = doc.TurnPhoto(axis == "H" ? tnMirror : tnUpsideDown);
        if (done)
            out << (axis == "H" ? "mirrored left to right" : "turned upside down");
    } else if (op.Name == "bw") {
        const int threshold = ParseInt(op.Value, "--bw");
        done = doc.SetBlackWhite(true, threshold);
        if (done)
            out << "black and white with threshold " << threshold;
    } else if (op.Name == "grey") {
        done = doc.SetBlackWhite(true, doc.Threshold(), true);
        if (done)
            out << "grey tones";
    } else if (op.Name == "resize") {
        const QSize size = ParseSize(op.Value, "--resize");
        done = doc.ResizePhoto(size.width(), size.height());
        if (done)
            out << "resized to " << SizeText(size);
    }
    if (!done)
        throw TCliError { "--" + op.Name + " failed: " + doc.LastError() };
}

// The largest reduction (2, 4 or 8) a JPEG may be decoded at so that the photo still covers
// every size it is resampled to: the first --resize, or else the saved size. One is the
// whole photo: with a scene (objects are placed and sized in photo pixels, and the text
// rounds depend on them), with --bw or --grey (they work on the photo's own pixels), and for
// a photo beyond the decoder's pixel limit (refused as when opened whole).
int ReducedDecodeScale(QSize full, const std::vector<TOperation>& operations, bool scene, bool fullSize)
{
    if (scene || fullSize || full.isEmpty() || qint64(full.width()) * full.height() > DefaultMaxPixels)
        return 1;
    QSize whole = full, need;
    bool turned = false;
    for (const TOperation& op : operations) {
        if (op.Name == "bw" || op.Name == "grey")
            return 1;
        if (op.Name == "rotate" && ParseInt(op.Value, "--rotate") != 180) {
            whole.transpose();
            turned = !turned;
        } else if (op.Name == "resize") {
            whole = ParseSize(op.Value, "--resize");
            if (need.isEmpty()) {
                need = whole;
                if (turned)
                    need.transpose();
            }
        }
    }
    if (need.isEmpty()) {
        need = LimitPixelCount(whole);
        if (turned)
            need.transpose();
    }
    return Plain::ReductionCovering(full.width(), full.height(), need.width(), need.height());
}

// The whole photo's size after an operation: what the photo would be without a reduced
// decode.
QSize SizeAfter(QSize whole, const TOperation& op)
{
    if (op.Name == "rotate" && ParseInt(op.Value, "--rotate") != 180)
        return whole.transposed();
    if (op.Name == "resize")
        return ParseSize(op.Value, "--resize");
    return whole;
}

// The size the editor shows a photo at on a screen of that size.
QSize ShownSize(QSize photo, QSize screen)
{
    const QSize shown = TDisplayCopy::SizeFor(photo, screen);
    return shown.isEmpty() ? photo : shown;
}

int Run(TCliContext& c)
{
    QStringList positional;
    std::vector<TOperation> operations;
    QSize screen(1024, 768);
    bool enlarge = false, allowDamaged = false, fullSize = false;
    QString scene, project;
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
        if (arg == "--grey") {
            operations.push_back({ QStringLiteral("grey"), QString() });
            continue;
        }
        if (arg == "--full-size") {
            fullSize = true;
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
        else if (arg == "--project")
            project = value;
        else if (arg == "--rotate" || arg == "--flip" || arg == "--bw" || arg == "--resize") {
            operations.push_back({ arg.mid(2), value });
            Validate(operations.back());
        } else
            throw TCliError { "unknown option " + arg, 2 };
    }
    if (!project.isEmpty())
        return RenderProject(c, project, positional, enlarge, !scene.isEmpty() || !operations.empty());
    if (positional.size() != 2)
        throw TCliError { QStringLiteral("usage:\n") + Usage, 2 };
    const QString input = positional.at(0), output = positional.at(1);
    if (!QFileInfo(input).isFile())
        throw TCliError { "cannot open " + input + ": no such file" };
    if (ImageKindOf(input) == TImageKind::Unknown)
        throw TCliError { input + " can not be opened" };
    if (SaveFormatForName(output) == TSaveFormat::None)
        throw TCliError { output + " cannot be saved: photos are saved as " + WritableFormatsText(), 2 };

    // Without an operation that needs the whole photo, a JPEG is decoded at the largest DCT
    // reduction that still covers the output and resampled from there: the same picture for
    // a fraction of the decoding. Messages and the saved size are those of the whole photo.
    QSize full;
    TDecodeOptions options;
    if (ReadImageSize(input, full))
        options.ScaleDenom = ReducedDecodeScale(full, operations, !scene.isEmpty(), fullSize);
    const TDecodeResult decoded = DecodeImageFile(input, options);
    const bool reduced = decoded.Ok() && decoded.Image.size() != decoded.FullSize;
    TPhotoDocument doc;
    if (!doc.Open(decoded, input))
        throw TCliError { doc.LastError() };
    QSize whole = reduced ? decoded.FullSize : doc.PhotoSize();
    if (!doc.LoadWarning().isEmpty()) {
        const QString damage = doc.LoadWarning();
        if (!allowDamaged)
            throw TCliError { input + " is damaged (" + damage + "); " + output
                + " is not written (--allow-damaged saves what could be read)" };
        *c.Err << "glimmora-cli render: warning: " << input << " is damaged (" << damage
               << "); saving what could be read\n";
    }
    *c.Out << "loaded " << input << ": " << SizeText(whole) << ", shown at "
           << SizeText(ShownSize(whole, screen)) << " for a " << SizeText(screen) << " screen\n";

    for (const TOperation& op : operations) {
        Apply(doc, op, *c.Out);
        whole = reduced ? SizeAfter(whole, op) : doc.PhotoSize();
        *c.Out << " (photo now " << SizeText(whole) << ")\n";
    }

    // The editor shows the photo as it is now; the pointer's base in the saved photo depends
    // on that scale, as it does when the editor saves.
    const QSize shown = ShownSize(whole, screen);
    doc.SetShownScale(double(whole.width()) / shown.width());

    if (!scene.isEmpty()) {
        QList<TPhotoObject> objects;
        const QString error = ReadSceneObjects(scene, TSceneTarget { doc.PhotoSize(), shown }, objects);
        if (!error.isEmpty())
            throw TCliError { scene + ": " + error };
        // Added in file order with the file's sequence keys: drawn in Sequence order, ties
        // in file order.
        for (const TPhotoObject& o : objects)
            doc.AddObjectKeepingSequence(o);
        *c.Out << "placed " << doc.Objects().size() << " object(s) from " << scene << "\n";
    }

    doc.AskEnlarge = [&] {
        *c.Out << "text would become too small to read; saving larger: " << (enlarge ? "yes" : "no") << "\n";
        return enlarge;
    };
    // Without --full-size the save limit holds; a larger photo it replaces is named.
    const QSize limited = LimitPixelCount(whole);
    QSize replaced;
    if (!fullSize && limited != whole && QFileInfo(output).isFile() && ReadImageSize(output, replaced)
        && qint64(replaced.width()) * replaced.height() > qint64(limited.width()) * limited.height())
        *c.Err << "glimmora-cli render: note: " << output << " was " << SizeText(replaced) << " and is saved at "
               << SizeText(limited) << " (--full-size keeps the photo's " << SizeText(whole) << ")\n";
    const bool written = fullSize ? doc.SaveAtSize(output, doc.PhotoSize())
                         : reduced ? doc.SaveAtSize(output, limited)
                                   : doc.Save(output);
    if (!written)
        throw TCliError { "cannot save: " + doc.LastError() };
    QSize saved;
    const bool known = ReadImageSize(output, saved);
    *c.Out << "saved " << output;
    if (known)
        *c.Out << ": " << SaveFormatName(SaveFormatForName(output)) << " " << SizeText(saved);
    *c.Out << "\n";
    return 0;
}

// Only objects draw text and need fonts and a display platform; the photo operations are
// plain pixel work.
TCliNeeds NeedsFor(const QStringList& args)
{
    return args.contains(QStringLiteral("--scene")) || args.contains(QStringLiteral("--project")) ? TCliNeeds::Paint
                                                                                                  : TCliNeeds::Core;
}

const TCliCommand command("render", Usage, Run, NeedsFor);

} // namespace
