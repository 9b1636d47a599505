/*
 * Reads the objects of a scene from INI text and writes them back in the same form. Reading loads
 * the text into TSceneIni, walks the sections object1, object2 and so on through a TSceneReader,
 * and builds each object with the PhotoObject creators and rules. A bad value throws TSceneError,
 * which ReadSceneObjects turns into its returned message, so the caller gets the full list or an
 * empty one. Writing puts out readable keys together with exact ones, and ReadExact applies the
 * exact ones late so that they win over the rules' side effects. Inserted pictures go into PNG
 * files beside the scene, marked as kept.
 */
#include "document/SceneFile.h"

#include "imaging/Codecs.h"
#include "common/Paths.h"
#include "common/IniFile.h"
#include "objects/PictureRules.h"
#include "platform/AtomicWrite.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Thrown inside the reader with the finished message.
struct TSceneError {
    QString Message;
};

// The scene file read once: per section (by name without case) its keys (without case), the
// first value of each, as ReadIniValue answers them (one pair of enclosing quotes removed).
class TSceneIni {
public:
    // A file that can not be opened leaves no sections, which ReadSceneObjects sees as a scene
    // without objects.
    explicit TSceneIni(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = f.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(bytes);
        // Text that is not valid UTF-8 is decoded again as a whole in Latin-1, where every byte
        // stands for a character, so this second attempt can not fail.
        if (utf8.hasError())
            text = QString::fromLatin1(bytes);
        text.remove(u'\r');
        QHash<QString, QString>* keys = nullptr;
        for (const QStringView line : QStringView(text).split(u'\n')) {
            const QStringView trimmed = line.trimmed();
            if (trimmed.startsWith(u'[')) {
                const qsizetype close = trimmed.indexOf(u']');
                // A bracket that is never closed does not start a section; the line is then
                // treated like any other and counts only if it has an equals sign.
                if (close >= 0) {
                    // The pointer leads into the hash, where inserting another section may move
                    // the entries. That happens only on this line, which replaces the pointer at
                    // the same time. A section name that appears again continues the earlier
                    // section.
                    keys = &FSections[trimmed.mid(1, close - 1).trimmed().toString().toLower()];
                    continue;
                }
            }
            // Lines before the first section, blank lines and lines starting with a semicolon are
            // dropped.
            if (!keys || trimmed.isEmpty() || trimmed.startsWith(u';'))
                continue;
            // Only the first equals sign separates, so a value may contain more of them.
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString key = line.left(eq).trimmed().toString().toLower();
            if (keys->contains(key))
                continue;
            QString value = line.mid(eq + 1).trimmed().toString();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            keys->insert(key, value);
        }
    }
    QString Value(const QString& section, const QString& key) const
    {
        // A missing section, a missing key and an empty value all give an empty string; callers
        // can not tell them apart.
        const auto s = FSections.constFind(section.toLower());
        return s == FSections.cend() ? QString() : s->value(key.toLower());
    }

private:
    QHash<QString, QHash<QString, QString>> FSections;
};

class TSceneReader {
public:
    // The ini is held by reference and has to outlive the reader; the section name is the reader's
    // own.
    TSceneReader(const TSceneIni& ini, QString section)
        : FIni(ini)
        , FSection(std::move(section))
    {
    }

    // Trimmed again after the quotes are gone, so quotes do not preserve blanks at the ends. A
    // text that needs them has to come through the percent-encoded textcode.
    QString Raw(const QString& key) const { return FIni.Value(FSection, key).trimmed(); }
    bool Has(const QString& key) const { return !Raw(key).isEmpty(); }

    // Does not return, which is why callers need no value or else branch after it and Flag can end
    // with it.
    [[noreturn]] void Fail(const QString& key, const QString& what) const
    {
        throw TSceneError{QStringLiteral("[%1] %2: %3").arg(FSection, key, what)};
    }

    double Number(const QString& key, double fallback) const
    {
        const QString v = Raw(key);
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::abs(d) > 1e7)
            Fail(key, QStringLiteral("\"%1\" is not a number").arg(v));
        return d;
    }

    bool Flag(const QString& key, bool fallback) const
    {
        const QString v = Raw(key);
        if (v.isEmpty())
            return fallback;
        // Only the two digits are accepted; a word such as true or yes is an error and does not
        // fall back to the default.
        if (v == u"1")
            return true;
        if (v == u"0")
            return false;
        Fail(key, QStringLiteral("\"%1\" is not 1 or 0").arg(v));
    }

    QColor Color(const QString& key) const
    {
        // QColor alone would also take colour names and other lengths, so the pattern is checked
        // first. An absent key fails too, hence the Has check before each call.
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        const QString v = Raw(key);
        if (!hex.match(v).hasMatch())
            Fail(key, QStringLiteral("\"%1\" is not a colour #RRGGBB").arg(v));
        return QColor(v);
    }

    const QString& Section() const { return FSection; }

private:
    const TSceneIni& FIni;
    QString FSection;
};

// Photo pixels per pixel shown: the objects' on-screen defaults are converted by it.
struct TSceneScale {
    double Px = 1.0, Py = 1.0;
};

// A length given in the scene: photo pixels, whole ones.
int Whole(double v) { return static_cast<int>(v); }

// A new object's on-screen lengths in photo pixels.
void ScaleDefaults(TPhotoObject& o, const TSceneScale& s) { ScaleShownLengths(o, s.Px, s.Py); }

TBalloonFocus ParseFocus(const TSceneReader& r)
{
    // The position in the list is cast to the enumeration, so the order has to match TBalloonFocus
    // and the names in FocusName: "bottom" is entry 7. A missing key is not found either and
    // fails.
    static const QStringList names{QStringLiteral("none"), QStringLiteral("topleft"), QStringLiteral("top"),
                                   QStringLiteral("topright"), QStringLiteral("left"), QStringLiteral("right"),
                                   QStringLiteral("bottomleft"), QStringLiteral("bottom"), QStringLiteral("bottomright")};
    const int i = static_cast<int>(names.indexOf(r.Raw(QStringLiteral("focus")).toLower()));
    if (i < 0)
        r.Fail(QStringLiteral("focus"), QStringLiteral("unknown direction \"%1\"").arg(r.Raw(QStringLiteral("focus"))));
    return static_cast<TBalloonFocus>(i);
}

// The bounds keys, with the object's present bounds for missing ones.
void ReadBounds(const TSceneReader& r, TPhotoObject& o)
{
    // The sizes are the full bounds, and the strip margins are not changed. Callers therefore run
    // the rules that resize or move the object before this.
    const QRect g = o.Bounds();
    const int left = r.Has(QStringLiteral("left")) ? Whole(r.Number(QStringLiteral("left"), 0)) : g.x();
    const int top = r.Has(QStringLiteral("top")) ? Whole(r.Number(QStringLiteral("top"), 0)) : g.y();
    const int width = r.Has(QStringLiteral("width")) ? Whole(r.Number(QStringLiteral("width"), 0)) : g.width();
    const int height = r.Has(QStringLiteral("height")) ? Whole(r.Number(QStringLiteral("height"), 0)) : g.height();
    // Checked after the fraction is cut: -0.5 becomes 0 and passes, -1 fails. Left and top may be
    // negative.
    if (width < 0)
        r.Fail(QStringLiteral("width"), QStringLiteral("must not be negative"));
    if (height < 0)
        r.Fail(QStringLiteral("height"), QStringLiteral("must not be negative"));
    o.Position = QPoint(left, top);
    o.Shape.Width = width;
    o.Shape.Height = height;
}

void ReadCommon(const TSceneReader& r, TPhotoObject& o, int index)
{
    // Goes through the rule, so a fill also marks the balloon as filled. The same holds for the
    // line colour below; ReadExact can set both marks back.
    if (r.Has(QStringLiteral("fill")))
        ObjectRules::SetBalloonColor(o, r.Color(QStringLiteral("fill")));
    if (r.Has(QStringLiteral("line")))
        ObjectRules::SetLineColor(o, r.Color(QStringLiteral("line")));
    if (r.Has(QStringLiteral("linewidth"))) {
        const double lw = r.Number(QStringLiteral("linewidth"), 1);
        // Checked before the cut, so 0.5 is refused while 2.9 gives 2.
        if (lw < 1)
            r.Fail(QStringLiteral("linewidth"), QStringLiteral("must be at least 1"));
        o.Shape.LineWidth = std::max(1, Whole(lw));
    }
    // Without the key the objects are stacked in the order of their sections, the first at the
    // bottom.
    o.Sequence = static_cast<int>(r.Number(QStringLiteral("sequence"), index));
}

// A dragged pointer's point (tipx, tipy) in photo pixels: the body keeps its bounds.
void ReadTip(const TSceneReader& r, TPhotoObject& o)
{
    const bool x = r.Has(QStringLiteral("tipx")), y = r.Has(QStringLiteral("tipy"));
    if (!x && !y)
        return;
    // The message names the coordinate that is absent: with only tipx given it complains about
    // tipy.
    if (!x || !y)
        r.Fail(QString::fromLatin1(x ? "tipy" : "tipx"), QStringLiteral("is needed with the other coordinate of the tip"));
    if (o.Shape.Type != btTalk && o.Shape.Type != btThink)
        r.Fail(QStringLiteral("tipx"), QStringLiteral("only talk and think balloons have a tip"));
    const QPoint tip(Whole(r.Number(QStringLiteral("tipx"), 0)), Whole(r.Number(QStringLiteral("tipy"), 0)));
    // The bounds as given are the body's: a directed pointer's strip is not taken from them.
    o.Shape.Focus = bfNone;
    // With no direction and no margins left, SetFreeTip has no strip to remove and the width and
    // height just read stay as they are. It also subtracts Position, so the bounds have to be read
    // before.
    o.Shape.FocusLeft = o.Shape.FocusTop = o.Shape.FocusRight = o.Shape.FocusBottom = 0.0;
    ObjectRules::SetFreeTip(o, tip);
}

// Percent-encoded text is plain ASCII, so the step through Latin-1 loses nothing; the bytes behind
// it are UTF-8.
QString Decoded(const QString& encoded) { return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1())); }

// The exact keys: each overrides its own property when present.
void ReadExact(const TSceneReader& r, TPhotoObject& o)
{
    if (r.Has(QStringLiteral("textcode")))
        o.Look.Text = Decoded(r.Raw(QStringLiteral("textcode")));
    if (r.Has(QStringLiteral("fontspec"))) {
        // Replaces the whole font, including the family, bold and italic that ReadText took from
        // the readable keys.
        QFont font;
        if (!font.fromString(Decoded(r.Raw(QStringLiteral("fontspec")))))
            r.Fail(QStringLiteral("fontspec"), QStringLiteral("not a font description"));
        o.Look.Font = font;
    }
    if (r.Has(QStringLiteral("balloon")))
        o.Look.BalloonColor = r.Color(QStringLiteral("balloon"));
    // Assigned directly, because SetTransparent would tie ColorSet to Transparent and a saved
    // object may hold another combination. An absent key keeps what the earlier steps set.
    o.Look.ColorSet = r.Flag(QStringLiteral("filled"), o.Look.ColorSet);
    o.Look.LineColorSet = r.Flag(QStringLiteral("linecolorset"), o.Look.LineColorSet);
    o.BalloonFocusVisible = r.Flag(QStringLiteral("focusvisible"), o.BalloonFocusVisible);
    o.Transparent = r.Flag(QStringLiteral("transparent"), o.Transparent);
    // An absent key leaves the length as it is. Fractions are kept here, while focussize is cut to
    // whole pixels.
    const auto length = [&r](const char* key, double& value) {
        const QString k = QString::fromLatin1(key);
        if (!r.Has(k))
            return;
        value = r.Number(k, value);
        if (value < 0)
            r.Fail(k, QStringLiteral("must not be negative"));
    };
    length("focuslength", o.Shape.FocusSize);
    length("focusleft", o.Shape.FocusLeft);
    length("focustop", o.Shape.FocusTop);
    length("focusright", o.Shape.FocusRight);
    length("focusbottom", o.Shape.FocusBottom);
    // The direction is set without a new layout when a margin comes with it: the bounds read from
    // the scene already contain the strip, and laying it out again would change them.
    if (r.Has(QStringLiteral("focusleft")) && r.Has(QStringLiteral("focus")))
        o.Shape.Focus = ParseFocus(r);
}

TPhotoObject ReadText(const TSceneReader& r, TBalloonType type, const TSceneScale& s, int index)
{
    // As a balloon control is when just made, then typed without the window's pointer.
    TPhotoObject o = CreatedBalloonObject();
    // Scaled while the object still has its on-screen defaults. Everything read after this is in
    // photo pixels and must not be scaled again.
    ScaleDefaults(o, s);
    ObjectRules::SetType(o, type);
    // Read before the direction, because SetFocus lays out the strip with the size the object has
    // by then.
    if (r.Has(QStringLiteral("focussize"))) {
        const double fs = r.Number(QStringLiteral("focussize"), 20);
        if (fs < 0)
            r.Fail(QStringLiteral("focussize"), QStringLiteral("must not be negative"));
        ObjectRules::SetFocusSize(o, Whole(fs));
    }
    if (r.Has(QStringLiteral("focus")))
        ObjectRules::SetFocus(o, ParseFocus(r));
    ObjectRules::SetBorderVisible(o, r.Flag(QStringLiteral("border"), true));
    if (r.Has(QStringLiteral("rotate"))) {
        const QString v = r.Raw(QStringLiteral("rotate"));
        // Turned clockwise, as the rotate dialog turns a text field.
        TRotateType t;
        // The names run the other way round: 90 degrees clockwise is rt270 and 270 is rt90.
        // RotateName has to stay the exact reverse of this.
        if (v == u"0") t = rtNone;
        else if (v == u"90") t = rt270;
        else if (v == u"180") t = rt180;
        else if (v == u"270") t = rt90;
        else r.Fail(QStringLiteral("rotate"), QStringLiteral("\"%1\" is not 0, 90, 180 or 270").arg(v));
        ObjectRules::SetRotateType(o, t);
    }
    // The pointer and border rules may have moved the object, so it goes back to the corner in
    // case left or top is absent.
    o.Position = QPoint();
    // Follows the pointer, border and turn, each of which can resize the object. A given width is
    // thus final and is not swapped or shrunk afterwards.
    ReadBounds(r, o);
    if (r.Has(QStringLiteral("corner"))) {
        const double c = r.Number(QStringLiteral("corner"), 60);
        if (c < 0)
            r.Fail(QStringLiteral("corner"), QStringLiteral("must not be negative"));
        o.Shape.CornerDegree = Whole(c);
    }
    ReadCommon(r, o, index);
    // As wide as the properties window allows at the scale the photo is shown at.
    o.Shape.LineWidth = std::min(o.Shape.LineWidth, std::max(1, Whole(MaxShownLineWidth * std::max(s.Px, s.Py))));
    QFont font = o.Look.Font;
    if (r.Has(QStringLiteral("font")))
        font.setFamily(r.Raw(QStringLiteral("font")));
    font.setBold(r.Flag(QStringLiteral("bold"), font.bold()));
    font.setItalic(r.Flag(QStringLiteral("italic"), font.italic()));
    o.Look.Font = font;
    if (r.Has(QStringLiteral("fontcolor")))
        o.Look.FontColor = r.Color(QStringLiteral("fontcolor"));
    // A bar in the readable text stands for a line break. A text with real bars needs textcode,
    // which replaces this value in ReadExact.
    o.Look.Text = r.Raw(QStringLiteral("text")).replace(u'|', u'\n');
    ReadExact(r, o);
    // Has to be last: it clears the margins ReadExact may just have set and needs the final bounds
    // to place the tip.
    ReadTip(r, o);
    return o;
}

// A picture written with the object: taken as it is.
TPhotoObject ReadKeptPictureObject(const TSceneReader& r, const QString& path, const TSceneTarget& target, int index)
{
    const QImage source = ReadKeptPicture(path, target.MaxPixels);
    // Covers an unreadable file, a format other than the accepted ones and a picture above the
    // target's pixel limit alike.
    if (source.isNull())
        r.Fail(QStringLiteral("file"), QStringLiteral("the picture \"%1\" can not be opened").arg(r.Raw(QStringLiteral("file"))));
    TPhotoObject o = NewPictureObject(source, Decoded(r.Raw(QStringLiteral("picturefile"))));
    ObjectRules::SetBorderVisible(o, r.Flag(QStringLiteral("border"), false));
    o.Position = QPoint();
    ReadBounds(r, o);
    ReadCommon(r, o, index);
    o.Level = static_cast<int>(r.Number(QStringLiteral("level"), o.Level));
    // Taken without conversion, because the kept file has exactly the pixels of Source.
    // ReadPicture has to scale these two.
    o.PickX = static_cast<int>(r.Number(QStringLiteral("pickx"), o.PickX));
    o.PickY = static_cast<int>(r.Number(QStringLiteral("picky"), o.PickY));
    // Set directly and not by SetBlackWhite, so that the saved transparent flag, read in
    // ReadExact, may stand beside it.
    o.BlackWhite = r.Flag(QStringLiteral("blackwhite"), false);
    o.PictureMirrored = r.Flag(QStringLiteral("mirrored"), false);
    const int turns = static_cast<int>(r.Number(QStringLiteral("turns"), 0));
    // Unlike the document's own data, which is reduced wherever it is used, a count outside the
    // range is refused here.
    if (turns < 0 || turns > 3)
        r.Fail(QStringLiteral("turns"), QStringLiteral("must be 0 to 3"));
    o.PictureTurns = turns;
    ReadExact(r, o);
    return o;
}

TPhotoObject ReadPicture(const TSceneReader& r, const TSceneTarget& target, const QString& folder,
                         const TSceneScale& s, int index)
{
    const QString name = r.Raw(QStringLiteral("file"));
    if (name.isEmpty())
        r.Fail(QStringLiteral("file"), QStringLiteral("no picture file given"));
    // A relative name is looked up from the scene's folder, not from the current directory.
    const QString path = QFileInfo(name).isAbsolute() ? name : JoinPath(folder, name);
    // A picture saved with its object skips the decoding and resizing below, so saving and loading
    // again does not resample it.
    if (r.Flag(QStringLiteral("kept"), false))
        return ReadKeptPictureObject(r, path, target, index);
    const TDecodeResult decoded = DecodeImageFile(path);
    if (!decoded.Ok() || decoded.Image.isNull())
        r.Fail(QStringLiteral("file"), QStringLiteral("the picture \"%1\" can not be opened").arg(name));
    TPhotoObject o = InsertedPictureObject(decoded.Image, path, target.Shown, target.Photo);
    if (o.Source.isNull())
        r.Fail(QStringLiteral("file"), QStringLiteral("the picture \"%1\" can not be opened").arg(name));
    // Switching the border on enlarges the bounds, but they are replaced by the fitted square
    // right after, so the border lies within the default size.
    ObjectRules::SetBorderVisible(o, r.Flag(QStringLiteral("border"), false));
    // 200 x 200 on screen, fitted to the picture.
    o.Shape.Width = Whole(200 * s.Px);
    o.Shape.Height = Whole(200 * s.Py);
    ObjectRules::FitToPicture(o);
    o.Position = QPoint();
    const QSize stored = o.Source.size();
    ReadBounds(r, o);
    ReadCommon(r, o, index);
    // The pick position is given in pixels of the picture file, while Source may have been
    // resized. For a file 4000 wide kept at 1000 the factor is 0.25, and pickx 400 becomes 100.
    const double fx = double(stored.width()) / decoded.Image.width();
    const double fy = double(stored.height()) / decoded.Image.height();
    o.Level = static_cast<int>(r.Number(QStringLiteral("level"), o.Level));
    // The default of 1 is already a position in the stored picture and is not scaled.
    o.PickX = r.Has(QStringLiteral("pickx")) ? static_cast<int>(r.Number(QStringLiteral("pickx"), 0) * fx) : 1;
    o.PickY = r.Has(QStringLiteral("picky")) ? static_cast<int>(r.Number(QStringLiteral("picky"), 0) * fy) : 1;
    const bool transparent = r.Flag(QStringLiteral("transparent"), false);
    const bool blackWhite = r.Flag(QStringLiteral("blackwhite"), false);
    ObjectRules::SetTransparent(o, transparent);
    // Comes after SetTransparent, so black and white wins when the scene asks for both.
    if (blackWhite)
        ObjectRules::SetBlackWhite(o, true);
    return o;
}

} // namespace

QString ReadSceneObjects(const QString& sceneFile, const TSceneTarget& target, QList<TPhotoObject>& objects)
{
    // Emptied first, so an early return does not leave objects of a former scene in the list.
    objects.clear();
    if (!QFileInfo(sceneFile).isFile())
        return QStringLiteral("scene file \"%1\" not found").arg(sceneFile);
    // An empty photo would give a scale of 0, and zero for the shown size as well.
    if (target.Photo.isEmpty())
        return QStringLiteral("the photo is not loaded");
    // A copy, because the shown size may be filled in and ReadPicture needs the completed target
    // too.
    TSceneTarget t = target;
    if (t.Shown.isEmpty())
        t.Shown = t.Photo;
    TSceneScale scale;
    scale.Px = double(t.Photo.width()) / t.Shown.width();
    scale.Py = double(t.Photo.height()) / t.Shown.height();
    const QString folder = QFileInfo(sceneFile).absolutePath();

    const TSceneIni ini(sceneFile);
    QList<TPhotoObject> read;
    try {
        // The numbering must have no gaps: with object1, object2 and object4 present, reading ends
        // at the missing object3. A section without a type ends it as well.
        for (int i = 1;; ++i) {
            const TSceneReader r(ini, QStringLiteral("object%1").arg(i));
            const QString type = r.Raw(QStringLiteral("type")).toLower();
            if (type.isEmpty())
                break;
            if (type == u"picture") {
                // The index passed on counts from 0, so object1 gets sequence 0, the bottom,
                // unless it names another.
                read.append(ReadPicture(r, t, folder, scale, i - 1));
                continue;
            }
            TBalloonType kind;
            if (type == u"talk") kind = btTalk;
            else if (type == u"think") kind = btThink;
            else if (type == u"stress") kind = btScreem;
            else if (type == u"text") kind = btText;
            else r.Fail(QStringLiteral("type"), QStringLiteral("unknown object type \"%1\"").arg(type));
            read.append(ReadText(r, kind, scale, i - 1));
        }
    } catch (const TSceneError& e) {
        return e.Message;
    }
    // Reached only when every section was read without an error; up to here the caller's list is
    // empty.
    objects = std::move(read);
    return QString();
}

// ---------------------------------------------------------------- writing

namespace {

// Line breaks, quotes and blanks at the ends become percent codes, so the text fits on one line
// and survives the reader's trimming.
QString Encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }
// Written without alpha, in the six-digit form that the reader's Color demands.
QString Hex(const QColor& c) { return c.name(QColor::HexRgb); }
QString Bit(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
// Seventeen significant digits are enough for a double to come back with exactly the same value.
QString Num(double v) { return QString::number(v, 'g', 17); }

const char* FocusName(TBalloonFocus f)
{
    static const char* names[] = {"none", "topleft", "top", "topright", "left", "right", "bottomleft", "bottom", "bottomright"};
    const int i = static_cast<int>(f);
    // A value outside the list is written as none, so the reader does not meet an unknown name.
    return i >= 0 && i < 9 ? names[i] : "none";
}

const char* TypeName(const TPhotoObject& o)
{
    // The kind decides first; the balloon type a picture object also carries is not written.
    if (o.Kind == okPicture)
        return "picture";
    switch (o.Shape.Type) {
    case btThink: return "think";
    case btScreem: return "stress";
    case btText: return "text";
    default: return "talk";
    }
}

const char* RotateName(TRotateType t)
{
    // Clockwise degrees, as the reader takes them.
    switch (t) {
    case rt270: return "90";
    case rt180: return "180";
    case rt90: return "270";
    default: return "0";
    }
}

bool WriteWhole(const QString& file, const QByteArray& bytes, QString* error)
{
    TAtomicFile f(AtomicWrite::NativePath(file));
    // The steps run in order and stop at the first that fails; the message then takes the error
    // text from the same file object.
    if (f.Open() && f.Write(bytes.constData(), size_t(bytes.size())) && f.Commit())
        return true;
    if (error)
        *error = QStringLiteral("\"%1\" can not be written: %2").arg(file, QString::fromLocal8Bit(f.ErrorText().c_str()));
    return false;
}

} // namespace

bool WriteKeptPicture(const QImage& image, const QString& file, QString* error)
{
    // Encoded in memory first, so a picture that can not be encoded fails before the target file
    // is opened.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(1); // fast; the size gained by more is small for photos
    // A null image is refused as well, which makes WriteSceneObjects stop at a picture object
    // without a source.
    if (image.isNull() || !writer.write(image)) {
        if (error)
            *error = QStringLiteral("\"%1\" can not be encoded: %2").arg(file, writer.errorString());
        return false;
    }
    return WriteWhole(file, bytes, error);
}

QImage ReadKeptPicture(const QString& file, qint64 maxPixels, QImage::Format format)
{
    QImageReader reader(file);
    // The content decides the format and not the file's extension; the check below relies on that.
    reader.setDecideFormatFromContent(true);
    const QByteArray kind = reader.format();
    if (kind != "png" && kind != "bmp")
        return {};
    const QSize size = reader.size();
    // The size comes from the reader before the pixels are decoded, so a picture over the limit is
    // turned away without its memory being allocated. The product is taken in 64 bits because two
    // int sides could overflow.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    QImage image;
    // A decoded picture whose size differs from the announced one is refused, since the limit was
    // checked against the announced size.
    if (!reader.read(&image) || image.size() != size)
        return {};
    return image.convertToFormat(format);
}

QString WriteSceneObjects(const QString& sceneFile, const QList<TPhotoObject>& objects)
{
    const QFileInfo info(sceneFile);
    // Only the last extension is dropped: for a scene named a.b.ini, the picture of the second
    // object is a.b-picture2.png.
    const QString stem = info.completeBaseName();
    QString text;
    int n = 0;
    for (const TPhotoObject& o : objects) {
        // Counts every object from 1 without gaps, as the reader's loop requires.
        ++n;
        QStringList lines;
        const auto key = [&lines](const char* k, const QString& v) { lines << QString::fromLatin1(k) + u'=' + v; };
        lines << QStringLiteral("[object%1]").arg(n);
        key("type", QString::fromLatin1(TypeName(o)));
        key("left", QString::number(o.Position.x()));
        key("top", QString::number(o.Position.y()));
        key("width", QString::number(o.Shape.Width));
        key("height", QString::number(o.Shape.Height));
        // Raised to 1 because the reader refuses anything lower; the zero limits of focussize and
        // corner below have the same purpose.
        key("linewidth", QString::number(std::max(1, o.Shape.LineWidth)));
        key("sequence", QString::number(o.Sequence));
        key("border", Bit(o.Look.BorderVisible));
        key("line", Hex(o.Look.LineColor));
        key("linecolorset", Bit(o.Look.LineColorSet));
        // Written under this key and not as fill, because reading fill would mark the balloon as
        // filled whatever the filled flag says.
        key("balloon", Hex(o.Look.BalloonColor));
        key("filled", Bit(o.Look.ColorSet));
        key("transparent", Bit(o.Transparent));
        key("focusvisible", Bit(o.BalloonFocusVisible));
        key("focus", QString::fromLatin1(FocusName(o.Shape.Focus)));
        key("focussize", QString::number(std::max(0, o.Shape.Fs())));
        // The exact length beside the whole focussize: the reader lays out the pointer with the
        // whole one and then puts this value in its place.
        key("focuslength", Num(o.Shape.FocusSize));
        // Together with focus, these margins make the reader take the direction as it stands,
        // without laying out the strip a second time.
        key("focusleft", Num(o.Shape.FocusLeft));
        key("focustop", Num(o.Shape.FocusTop));
        key("focusright", Num(o.Shape.FocusRight));
        key("focusbottom", Num(o.Shape.FocusBottom));
        // A dragged pointer's point, in photo pixels as the reader takes it.
        if (o.Shape.FreeTip) {
            // The stored tip is relative to the object's corner: with the object at (100, 50) and
            // a tip of (-20, 30), both keys get 80. SetFreeTip subtracts the position again on
            // reading.
            key("tipx", QString::number(o.Position.x() + o.Shape.Tip.x()));
            key("tipy", QString::number(o.Position.y() + o.Shape.Tip.y()));
        }
        key("corner", QString::number(std::max(0, o.Shape.CornerDegree)));
        key("rotate", QString::fromLatin1(RotateName(o.Look.RotateType)));
        key("fontcolor", Hex(o.Look.FontColor));
        key("fontspec", Encoded(o.Look.Font.toString()));
        if (o.Kind == okPicture) {
            // Numbered by the object, not by the picture, so the file numbers may have gaps
            // between them.
            const QString picture = QStringLiteral("%1-picture%2.png").arg(stem).arg(n);
            QString error;
            // Pictures are written before the scene that names them. If one fails, the scene file
            // is not written, but pictures already written by this call remain.
            if (!WriteKeptPicture(o.Source, JoinPath(info.absolutePath(), picture), &error))
                return error;
            key("file", picture);
            key("kept", QStringLiteral("1"));
            key("picturefile", Encoded(o.PictureFile));
            key("level", QString::number(o.Level));
            key("pickx", QString::number(o.PickX));
            key("picky", QString::number(o.PickY));
            key("blackwhite", Bit(o.BlackWhite));
            key("mirrored", Bit(o.PictureMirrored));
            // Reduced to 0 to 3, the only counts the reader accepts; -1 is written as 3.
            key("turns", QString::number(((o.PictureTurns % 4) + 4) % 4));
        } else {
            // The readable text for people; textcode is what is read back.
            QString plain = o.Look.Text;
            plain.replace(u'\r', u' ').replace(u'\n', u'|');
            // A text with a null character gets an empty readable form; textcode still carries it
            // in full.
            key("text", plain.contains(QChar(0)) ? QString() : plain);
            key("textcode", Encoded(o.Look.Text));
            // A line break in the family name would split the key over two lines, so such a name
            // is left to fontspec.
            key("font", o.Look.Font.family().contains(u'\n') ? QString() : o.Look.Font.family());
            key("bold", Bit(o.Look.Font.bold()));
            key("italic", Bit(o.Look.Font.italic()));
        }
        text += lines.join(u'\n') + QStringLiteral("\n\n");
    }
    QString error;
    // Written in one go at the end, once every section is complete; an empty list gives an empty
    // scene, which reads back as no objects.
    if (!WriteWhole(sceneFile, text.toUtf8(), &error))
        return error;
    return QString();
}
