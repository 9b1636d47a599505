#include "document/SceneFile.h"

#include "canvas/Codecs.h"
#include "common/SysOrvan.h"
#include "objects/PictureRules.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Thrown inside the reader with the finished message.
struct TSceneError {
    QString Message;
};

class TSceneReader {
public:
    TSceneReader(QString file, QString section)
        : FFile(std::move(file))
        , FSection(std::move(section))
    {
    }

    QString Raw(const QString& key) const { return ReadIniValue(FFile, FSection, key).trimmed(); }
    bool Has(const QString& key) const { return !Raw(key).isEmpty(); }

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
        if (v == u"1")
            return true;
        if (v == u"0")
            return false;
        Fail(key, QStringLiteral("\"%1\" is not 1 or 0").arg(v));
    }

    QColor Color(const QString& key) const
    {
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        const QString v = Raw(key);
        if (!hex.match(v).hasMatch())
            Fail(key, QStringLiteral("\"%1\" is not a colour #RRGGBB").arg(v));
        return QColor(v);
    }

    const QString& Section() const { return FSection; }

private:
    QString FFile;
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
    const QRect g = o.Bounds();
    const int left = r.Has(QStringLiteral("left")) ? Whole(r.Number(QStringLiteral("left"), 0)) : g.x();
    const int top = r.Has(QStringLiteral("top")) ? Whole(r.Number(QStringLiteral("top"), 0)) : g.y();
    const int width = r.Has(QStringLiteral("width")) ? Whole(r.Number(QStringLiteral("width"), 0)) : g.width();
    const int height = r.Has(QStringLiteral("height")) ? Whole(r.Number(QStringLiteral("height"), 0)) : g.height();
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
    if (r.Has(QStringLiteral("fill")))
        ObjectRules::SetBalloonColor(o, r.Color(QStringLiteral("fill")));
    if (r.Has(QStringLiteral("line")))
        ObjectRules::SetLineColor(o, r.Color(QStringLiteral("line")));
    if (r.Has(QStringLiteral("linewidth"))) {
        const double lw = r.Number(QStringLiteral("linewidth"), 1);
        if (lw < 1)
            r.Fail(QStringLiteral("linewidth"), QStringLiteral("must be at least 1"));
        o.Shape.LineWidth = std::max(1, Whole(lw));
    }
    o.Sequence = static_cast<int>(r.Number(QStringLiteral("sequence"), index));
}

// A dragged pointer's point (tipx, tipy) in photo pixels: the body keeps its bounds.
void ReadTip(const TSceneReader& r, TPhotoObject& o)
{
    const bool x = r.Has(QStringLiteral("tipx")), y = r.Has(QStringLiteral("tipy"));
    if (!x && !y)
        return;
    if (!x || !y)
        r.Fail(QString::fromLatin1(x ? "tipy" : "tipx"), QStringLiteral("is needed with the other coordinate of the tip"));
    if (o.Shape.Type != btTalk && o.Shape.Type != btThink)
        r.Fail(QStringLiteral("tipx"), QStringLiteral("only talk and think balloons have a tip"));
    const QPoint tip(Whole(r.Number(QStringLiteral("tipx"), 0)), Whole(r.Number(QStringLiteral("tipy"), 0)));
    // The bounds as given are the body's: a directed pointer's strip is not taken from them.
    o.Shape.Focus = bfNone;
    o.Shape.FocusLeft = o.Shape.FocusTop = o.Shape.FocusRight = o.Shape.FocusBottom = 0.0;
    ObjectRules::SetFreeTip(o, tip);
}

TPhotoObject ReadText(const TSceneReader& r, TBalloonType type, const TSceneScale& s, int index)
{
    // As a balloon control is when just made, then typed without the window's pointer.
    TPhotoObject o = CreatedBalloonObject();
    ScaleDefaults(o, s);
    ObjectRules::SetType(o, type);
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
        if (v == u"0") t = rtNone;
        else if (v == u"90") t = rt270;
        else if (v == u"180") t = rt180;
        else if (v == u"270") t = rt90;
        else r.Fail(QStringLiteral("rotate"), QStringLiteral("\"%1\" is not 0, 90, 180 or 270").arg(v));
        ObjectRules::SetRotateType(o, t);
    }
    o.Position = QPoint();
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
    o.Look.Text = r.Raw(QStringLiteral("text")).replace(u'|', u'\n');
    ReadTip(r, o);
    return o;
}

TPhotoObject ReadPicture(const TSceneReader& r, const TSceneTarget& target, const QString& folder,
                         const TSceneScale& s, int index)
{
    const QString name = r.Raw(QStringLiteral("file"));
    if (name.isEmpty())
        r.Fail(QStringLiteral("file"), QStringLiteral("no picture file given"));
    const QString path = QFileInfo(name).isAbsolute() ? name : JoinPath(folder, name);
    const TDecodeResult decoded = DecodeImageFile(path);
    if (!decoded.Ok() || decoded.Image.isNull())
        r.Fail(QStringLiteral("file"), QStringLiteral("the picture \"%1\" can not be opened").arg(name));
    TPhotoObject o = InsertedPictureObject(decoded.Image, path, target.Shown, target.Photo);
    if (o.Source.isNull())
        r.Fail(QStringLiteral("file"), QStringLiteral("the picture \"%1\" can not be opened").arg(name));
    ObjectRules::SetBorderVisible(o, r.Flag(QStringLiteral("border"), false));
    // 200 x 200 on screen, fitted to the picture.
    o.Shape.Width = Whole(200 * s.Px);
    o.Shape.Height = Whole(200 * s.Py);
    ObjectRules::FitToPicture(o);
    o.Position = QPoint();
    const QSize stored = o.Source.size();
    ReadBounds(r, o);
    ReadCommon(r, o, index);
    const double fx = double(stored.width()) / decoded.Image.width();
    const double fy = double(stored.height()) / decoded.Image.height();
    o.Level = static_cast<int>(r.Number(QStringLiteral("level"), o.Level));
    o.PickX = r.Has(QStringLiteral("pickx")) ? static_cast<int>(r.Number(QStringLiteral("pickx"), 0) * fx) : 1;
    o.PickY = r.Has(QStringLiteral("picky")) ? static_cast<int>(r.Number(QStringLiteral("picky"), 0) * fy) : 1;
    const bool transparent = r.Flag(QStringLiteral("transparent"), false);
    const bool blackWhite = r.Flag(QStringLiteral("blackwhite"), false);
    ObjectRules::SetTransparent(o, transparent);
    if (blackWhite)
        ObjectRules::SetBlackWhite(o, true);
    return o;
}

} // namespace

QString ReadSceneObjects(const QString& sceneFile, const TSceneTarget& target, QList<TPhotoObject>& objects)
{
    objects.clear();
    if (!QFileInfo(sceneFile).isFile())
        return QStringLiteral("scene file \"%1\" not found").arg(sceneFile);
    if (target.Photo.isEmpty())
        return QStringLiteral("the photo is not loaded");
    TSceneTarget t = target;
    if (t.Shown.isEmpty())
        t.Shown = t.Photo;
    TSceneScale scale;
    scale.Px = double(t.Photo.width()) / t.Shown.width();
    scale.Py = double(t.Photo.height()) / t.Shown.height();
    const QString folder = QFileInfo(sceneFile).absolutePath();

    QList<TPhotoObject> read;
    try {
        for (int i = 1;; ++i) {
            const TSceneReader r(sceneFile, QStringLiteral("object%1").arg(i));
            const QString type = r.Raw(QStringLiteral("type")).toLower();
            if (type.isEmpty())
                break;
            if (type == u"picture") {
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
    objects = std::move(read);
    return QString();
}
