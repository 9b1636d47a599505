/*
 * Builds balloons and pictures on a photo card from the numbered sections of an ini file.
 * PlaceSceneObjects walks the sections in order, gives each its own TSceneReader and hands it to
 * PlaceText or PlacePicture. Both end up in ApplyBounds and ApplyCommon, with TSceneScale turning
 * photo pixels into card pixels. A bad value throws TSceneError, which ends the walk and removes
 * the objects made so far, so a scene is placed whole or not at all.
 */
#include "objects/SceneFile.h"

#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"
#include "common/SysOrvan.h"
#include "objects/ImageBalloon.h"
#include "objects/PictureRules.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Thrown inside the reader with the finished message.
struct TSceneError {
    // Reaches the caller unchanged, for example: [object2] width: must not be negative.
    QString Message;
};

// Reads one section and caches nothing: each getter looks its key up again. Number and Flag return
// the fallback for a missing key, but a value that is present and malformed always fails.
class TSceneReader {
public:
    TSceneReader(QString file, QString section)
        : FFile(std::move(file))
        , FSection(std::move(section))
    {
    }

    QString Raw(const QString& key) const { return ReadIniValue(FFile, FSection, key).trimmed(); }
    // A key with a blank value counts as missing, because Raw trims it to nothing.
    bool Has(const QString& key) const { return !Raw(key).isEmpty(); }

    // Being noreturn lets the getters end in this call without a return value, and lets the type
    // and rotate chains leave their variable unset on that branch.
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

    // There is no fallback here: a missing key fails like a malformed one, so callers ask Has
    // first. The pattern keeps out the other spellings QColor knows, such as "red" or "#RGB".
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

// Maps photo pixels to card pixels. X and Y add the photo's offset on the card, while W and H only
// scale lengths. With a 4000 pixel wide photo shown 800 wide at Left 10, Fx is 0.2, so X(1000) is
// 210 and W(1000) is 200. The casts drop the fraction.
struct TSceneScale {
    int Left = 0, Top = 0;
    double Fx = 1.0, Fy = 1.0;
    int X(double v) const { return Left + static_cast<int>(v * Fx); }
    int Y(double v) const { return Top + static_cast<int>(v * Fy); }
    int W(double v) const { return static_cast<int>(v * Fx); }
    int H(double v) const { return static_cast<int>(v * Fy); }
};

TBalloonFocus ParseFocus(const TSceneReader& r)
{
    // The position in the list is the ordinal of TBalloonFocus: "top" is at 2, which is bfTop.
    // Keep both in the same order.
    static const QStringList names{QStringLiteral("none"), QStringLiteral("topleft"), QStringLiteral("top"),
                                   QStringLiteral("topright"), QStringLiteral("left"), QStringLiteral("right"),
                                   QStringLiteral("bottomleft"), QStringLiteral("bottom"), QStringLiteral("bottomright")};
    const int i = static_cast<int>(names.indexOf(r.Raw(QStringLiteral("focus")).toLower()));
    if (i < 0)
        r.Fail(QStringLiteral("focus"), QStringLiteral("unknown direction \"%1\"").arg(r.Raw(QStringLiteral("focus"))));
    return static_cast<TBalloonFocus>(i);
}

// The bounds keys, with the object's present bounds (in photo pixels) for missing ones.
void ApplyBounds(const TSceneReader& r, TClientTextBalloon* object, const TSceneScale& s)
{
    // The present geometry is already in card pixels and is used unscaled; only values from the
    // file go through the scale.
    const QRect g = object->geometry();
    const int left = r.Has(QStringLiteral("left")) ? s.X(r.Number(QStringLiteral("left"), 0)) : g.x();
    const int top = r.Has(QStringLiteral("top")) ? s.Y(r.Number(QStringLiteral("top"), 0)) : g.y();
    const int width = r.Has(QStringLiteral("width")) ? s.W(r.Number(QStringLiteral("width"), 0)) : g.width();
    const int height = r.Has(QStringLiteral("height")) ? s.H(r.Number(QStringLiteral("height"), 0)) : g.height();
    if (width < 0)
        r.Fail(QStringLiteral("width"), QStringLiteral("must not be negative"));
    if (height < 0)
        r.Fail(QStringLiteral("height"), QStringLiteral("must not be negative"));
    object->setGeometry(left, top, width, height);
}

void ApplyCommon(const TSceneReader& r, TClientTextBalloon* object, const TSceneScale& s, int index)
{
    if (r.Has(QStringLiteral("fill")))
        object->SetBalloonColor(r.Color(QStringLiteral("fill")));
    if (r.Has(QStringLiteral("line")))
        object->SetLineColor(r.Color(QStringLiteral("line")));
    if (r.Has(QStringLiteral("linewidth"))) {
        const double lw = r.Number(QStringLiteral("linewidth"), 1);
        if (lw < 1)
            r.Fail(QStringLiteral("linewidth"), QStringLiteral("must be at least 1"));
        // The minimum was tested in photo pixels, and scaling can still bring a thin line to 0: a
        // width of 2 at scale 0.2 truncates to 0 and is raised to 1 here.
        object->SetLineWidth(std::max(1, s.W(lw)));
    }
    // Without a sequence key the order of the sections counts: object1 gets 0, object2 gets 1.
    object->SetSequence(static_cast<int>(r.Number(QStringLiteral("sequence"), index)));
}

void PlaceText(const TSceneReader& r, TTextBaloon* object, TBalloonType type, const TSceneScale& s, int index)
{
    object->SetBalloonType(type);
    if (r.Has(QStringLiteral("focussize"))) {
        const double fs = r.Number(QStringLiteral("focussize"), 20);
        if (fs < 0)
            r.Fail(QStringLiteral("focussize"), QStringLiteral("must not be negative"));
        object->SetBalloonFocusSize(s.W(fs));
    }
    if (r.Has(QStringLiteral("focus")))
        object->SetBalloonFocus(ParseFocus(r));
    object->SetBorderVisible(r.Flag(QStringLiteral("border"), true));
    if (r.Has(QStringLiteral("rotate"))) {
        const QString v = r.Raw(QStringLiteral("rotate"));
        // Turned clockwise, as the rotate dialog turns a text field.
        TRotateType t;
        // The value is compared as text, so "90.0" is refused although it is the same number.
        if (v == u"0") t = rtNone;
        else if (v == u"90") t = rt270;
        else if (v == u"180") t = rt180;
        else if (v == u"270") t = rt90;
        else r.Fail(QStringLiteral("rotate"), QStringLiteral("\"%1\" is not 0, 90, 180 or 270").arg(v));
        object->SetRotateType(t);
    }
    // Must come before ApplyBounds, which keeps the present position for a missing left or top.
    // Such an object then starts at the photo's corner, not at the card's.
    object->move(s.Left, s.Top);
    ApplyBounds(r, object, s);
    if (r.Has(QStringLiteral("corner"))) {
        const double c = r.Number(QStringLiteral("corner"), 60);
        if (c < 0)
            r.Fail(QStringLiteral("corner"), QStringLiteral("must not be negative"));
        object->SetCornerDegree(s.W(c));
    }
    ApplyCommon(r, object, s, index);
    // Starts from the object's own font, so missing font, bold and italic keys leave those
    // properties as they were.
    QFont font = object->Font();
    if (r.Has(QStringLiteral("font")))
        font.setFamily(r.Raw(QStringLiteral("font")));
    font.setBold(r.Flag(QStringLiteral("bold"), font.bold()));
    font.setItalic(r.Flag(QStringLiteral("italic"), font.italic()));
    object->SetFont(font);
    if (r.Has(QStringLiteral("fontcolor")))
        object->SetFontColor(r.Color(QStringLiteral("fontcolor")));
    // An ini value is a single line, so "|" stands for a line break: "Hi|there" gives two lines.
    object->SetText(r.Raw(QStringLiteral("text")).replace(u'|', u'\n'));
}

void PlacePicture(const TSceneReader& r, TImageBaloon* object, TClientImageCard* card, const QString& folder,
                  const TSceneScale& s, int index)
{
    object->SetBalloonFocus(bfNone);
    const QString name = r.Raw(QStringLiteral("file"));
    if (name.isEmpty())
        r.Fail(QStringLiteral("file"), QStringLiteral("no picture file given"));
    // A relative name is resolved against the scene file's folder, so a scene can be moved
    // together with its pictures.
    const QString path = QFileInfo(name).isAbsolute() ? name : JoinPath(folder, name);
    const TDecodeResult decoded = DecodeImageFile(path);
    if (!decoded.Ok() || decoded.Image.isNull())
        r.Fail(QStringLiteral("file"), QStringLiteral("the picture \"%1\" can not be opened").arg(name));
    // The size on the card only decides which side leads; the photo's own pixels give that side
    // its length.
    const QSize stored = InsertedPictureSize(decoded.Image.size(), QSize(card->ImageWidth(), card->ImageHeight()),
                                             QSize(card->PictureWidth(), card->PictureHeight()));
    if (stored.isEmpty())
        r.Fail(QStringLiteral("file"), QStringLiteral("the picture \"%1\" can not be opened").arg(name));
    // The stored size already follows the file's aspect, so the scaling must hit it exactly; pickx
    // and picky are converted with the same ratio below.
    object->SetSourceBitmap(decoded.Image.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    object->PictureFile = path;
    object->SetBorderVisible(r.Flag(QStringLiteral("border"), false));
    // These two calls give the size ApplyBounds falls back on, so they have to run before it. A
    // section with a width but no height keeps the height left by FitToPicture.
    object->resize(200, 200);
    object->FitToPicture();
    object->move(s.Left, s.Top);
    ApplyBounds(r, object, s);
    ApplyCommon(r, object, s, index);
    // The pick point is given in pixels of the file, but the bitmap may have been resized. In a
    // file 4000 wide that is stored 1600 wide, fx is 0.4 and pickx 1000 becomes 400. A missing key
    // gives 1, without scaling.
    const double fx = double(stored.width()) / decoded.Image.width();
    const double fy = double(stored.height()) / decoded.Image.height();
    object->SetLevel(static_cast<int>(r.Number(QStringLiteral("level"), object->Level())));
    object->PickX = r.Has(QStringLiteral("pickx")) ? static_cast<int>(r.Number(QStringLiteral("pickx"), 0) * fx) : 1;
    object->PickY = r.Has(QStringLiteral("picky")) ? static_cast<int>(r.Number(QStringLiteral("picky"), 0) * fy) : 1;
    // Both flags are read before either is applied, so a malformed one fails before any effect is
    // switched on.
    const bool transparent = r.Flag(QStringLiteral("transparent"), false);
    const bool blackWhite = r.Flag(QStringLiteral("blackwhite"), false);
    object->SetTransparent(transparent);
    if (blackWhite)
        object->SetBlackWhite(true);
}

} // namespace

// Returns an empty string on success and otherwise a message for the user. A file without a type
// in object1 is a success that places nothing.
QString PlaceSceneObjects(TImageCard* card, const QString& sceneFile)
{
    if (!card)
        return QStringLiteral("no photo to place the scene on");
    if (!QFileInfo(sceneFile).isFile())
        return QStringLiteral("scene file \"%1\" not found").arg(sceneFile);
    // The picture sizes are divisors in the scale below, so zero must be stopped here.
    if (card->PictureWidth() <= 0 || card->PictureHeight() <= 0 || card->ImageWidth() <= 0 || card->ImageHeight() <= 0)
        return QStringLiteral("the photo is not loaded");

    TSceneScale scale;
    scale.Left = card->ImageLeft();
    scale.Top = card->ImageTop();
    scale.Fx = double(card->ImageWidth()) / card->PictureWidth();
    scale.Fy = double(card->ImageHeight()) / card->PictureHeight();
    const QString folder = QFileInfo(sceneFile).absolutePath();

    // Owns the objects until the whole scene has been read. When an exception ends the loop,
    // deleting them also detaches them from their parent widget, as Qt does for any child.
    std::vector<std::unique_ptr<TClientTextBalloon>> placed;
    try {
        for (int i = 1;; ++i) {
            const TSceneReader r(sceneFile, QStringLiteral("object%1").arg(i));
            const QString type = r.Raw(QStringLiteral("type")).toLower();
            // The first section without a type ends the scene: with object1 and object3 but no
            // object2, only object1 is placed.
            if (type.isEmpty())
                break;
            if (type == u"picture") {
                auto* object = new TImageBaloon(card);
                // Handed over before it is filled in, so that a failure inside PlacePicture still
                // deletes it.
                placed.emplace_back(object);
                PlacePicture(r, object, card, folder, scale, i - 1);
            } else {
                TBalloonType t;
                if (type == u"talk") t = btTalk;
                else if (type == u"think") t = btThink;
                else if (type == u"stress") t = btScreem;
                else if (type == u"text") t = btText;
                else r.Fail(QStringLiteral("type"), QStringLiteral("unknown object type \"%1\"").arg(type));
                auto* object = new TTextBaloon(card);
                placed.emplace_back(object);
                PlaceText(r, object, t, scale, i - 1);
            }
            // A child added to a parent that is already visible stays hidden until show, so the
            // object appears only once it is fully set up.
            placed.back()->show();
        }
    } catch (const TSceneError& e) {
        return e.Message; // the objects placed so far go with `placed`
    }
    for (auto& object : placed)
        (void)object.release(); // owned by the card's inner panel from now on
    return QString();
}
