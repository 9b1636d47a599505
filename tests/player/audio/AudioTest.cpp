// The player's sound heard for real: a private PulseAudio server with a null sink stands in for
// the machine's audio, the player plays a slideshow whose first picture has a tone bound to it,
// and the sink's monitor is recorded and looked at. Runs in a program of its own, because the
// audio service of Qt Multimedia connects once per process, to the server named by PULSE_SERVER
// when it is first used.
#include "../Fixtures.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "player/PrivateFolder.h"
#include "player/SlideShow.h"
#include "player/ImageScroller.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace {

constexpr int RecordRate = 44100;
constexpr int ToneHertz = 440;
constexpr int ToneMillis = 1000;

// A PulseAudio server of the test's own: its own runtime folder and home in the sandbox, no
// configuration of the machine, a null sink "rec" as the only output and a socket anyone in the
// sandbox may use. It ends with the object, and with the test program if that dies first.
class TPrivatePulse {
public:
    explicit TPrivatePulse(const QString& folder)
        : FFolder(folder)
    {
        QDir().mkpath(folder + "/run");
        QDir().mkpath(folder + "/home/.config/pulse");
        QFile::setPermissions(folder + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Empty files in the private home take the place of the machine's daemon.conf and
        // client.conf; the client never starts a server of its own.
        WriteFile(folder + "/home/.config/pulse/daemon.conf", "");
        WriteFile(folder + "/home/.config/pulse/client.conf", "autospawn = no\n");
        FSocket = folder + "/run/native";

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder + "/home");
        env.insert("XDG_RUNTIME_DIR", folder + "/run");
        env.insert("XDG_CONFIG_HOME", folder + "/home/.config");
        env.insert("PULSE_RUNTIME_PATH", folder + "/run/pulse");
        env.remove("PULSE_SERVER");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("DISPLAY");
        FServer.setProcessEnvironment(env);
        FServer.setProcessChannelMode(QProcess::MergedChannels);
        FServer.setStandardOutputFile(folder + "/server.log");
        FServer.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        FServer.start("pulseaudio",
            {"-n", "--daemonize=no", "--use-pid-file=no", "--system=no", "--exit-idle-time=-1", "--disable-shm=yes",
                "--realtime=no", "--high-priority=no", "--log-target=stderr",
                "--load=module-null-sink sink_name=rec rate=" + QString::number(RecordRate) + " channels=1",
                "--load=module-native-protocol-unix auth-anonymous=1 socket=" + FSocket});
    }
    ~TPrivatePulse()
    {
        if (FServer.state() != QProcess::NotRunning) {
            FServer.terminate();
            if (!FServer.waitForFinished(5000)) {
                FServer.kill();
                FServer.waitForFinished(5000);
            }
        }
    }
    QString Server() const { return "unix:" + FSocket; }
    QString ClientConfig() const { return FFolder + "/home/.config/pulse/client.conf"; }
    QString Log() const
    {
        QFile f(FFolder + "/server.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    // Waits until the server answers on its socket; the reason when it does not.
    QString WaitReady()
    {
        if (!FServer.waitForStarted(10000))
            return "pulseaudio did not start (" + FServer.errorString() + "); scripts/deps installs it";
        QString reason;
        const bool answered = QTest::qWaitFor(
            [&] {
                if (FServer.state() == QProcess::NotRunning) {
                    reason = "pulseaudio ended at once:\n" + Log();
                    return true;
                }
                QProcess info;
                info.start("pactl", {"--server=" + Server(), "info"});
                if (!info.waitForFinished(5000)) {
                    reason = "pactl did not answer; scripts/deps installs pulseaudio-utils";
                    return true;
                }
                return info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0
                    && info.readAllStandardOutput().contains("Default Sink: rec");
            },
            20000);
        if (!answered)
            return "pulseaudio did not answer on " + FSocket + ":\n" + Log();
        return reason;
    }

private:
    QString FFolder;
    QString FSocket;
    QProcess FServer;
};

// What the recording holds: 16-bit mono samples at RecordRate.
struct TSoundFound {
    qint64 First = -1; // first and last sample clearly above silence, -1: none
    qint64 Last = -1;
    double Hertz = 0;  // rising zero crossings per second between them
    double Peak = 0;   // of full scale
};

TSoundFound Analyse(const QByteArray& raw)
{
    const qint64 n = raw.size() / 2;
    const auto at = [&raw](qint64 i) { return qFromLittleEndian<qint16>(raw.constData() + 2 * i); };
    TSoundFound found;
    constexpr int Threshold = 1000; // about -30 dB of full scale
    int peak = 0;
    for (qint64 i = 0; i < n; ++i) {
        const int v = std::abs(int(at(i)));
        peak = std::max(peak, v);
        if (v > Threshold) {
            if (found.First < 0)
                found.First = i;
            found.Last = i;
        }
    }
    found.Peak = peak / 32768.0;
    if (found.First < 0 || found.Last <= found.First)
        return found;
    int crossings = 0;
    for (qint64 i = found.First + 1; i <= found.Last; ++i)
        if (at(i - 1) < 0 && at(i) >= 0)
            ++crossings;
    found.Hertz = crossings * double(RecordRate) / double(found.Last - found.First);
    return found;
}

// The recording in windows of 10 ms: which of them hold sound.
struct TSoundWindows {
    static constexpr int WindowSamples = RecordRate / 100;
    std::vector<bool> Voiced;
    int VoicedMillis() const { return 10 * int(std::count(Voiced.begin(), Voiced.end(), true)); }
    // Runs of sound apart by at least 100 ms of silence, and the longest silence between two.
    int Parts(int* longestGapMillis = nullptr) const
    {
        int parts = 0, gap = 0, longest = 0;
        bool seen = false;
        for (bool v : Voiced) {
            if (v) {
                if (!seen || gap >= 10)
                    ++parts;
                if (seen)
                    longest = std::max(longest, gap);
                seen = true;
                gap = 0;
            } else {
                ++gap;
            }
        }
        if (longestGapMillis)
            *longestGapMillis = 10 * longest;
        return parts;
    }
    // Silence after the last sound, in ms (0 while it sounds; -1 before any sound).
    int TrailingSilenceMillis() const
    {
        const auto last = std::find(Voiced.rbegin(), Voiced.rend(), true);
        return last == Voiced.rend() ? -1 : 10 * int(last - Voiced.rbegin());
    }
};

TSoundWindows Windows(const QByteArray& raw)
{
    TSoundWindows w;
    const qint64 n = raw.size() / 2;
    for (qint64 start = 0; start + TSoundWindows::WindowSamples <= n; start += TSoundWindows::WindowSamples) {
        int peak = 0;
        for (qint64 i = start; i < start + TSoundWindows::WindowSamples; ++i)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(raw.constData() + 2 * i))));
        w.Voiced.push_back(peak > 1000);
    }
    return w;
}

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PlayerAudio, PictureSoundIsHeardOnTheAudioOutput)
{
    TSandbox box;
    // A short socket path: Unix sockets take about a hundred bytes.
    TPrivatePulse pulse(box.Path("pa"));
    const QString problem = pulse.WaitReady();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_LT(pulse.Server().toLocal8Bit().size(), 100) << "socket path too long: " << pulse.Server().toStdString();
    // Before anything in this program touches Qt Multimedia.
    qputenv("PULSE_SERVER", pulse.Server().toLocal8Bit());
    qputenv("PULSE_CLIENTCONFIG", pulse.ClientConfig().toLocal8Bit());

    // The recorder listens to everything the null sink is given.
    QProcess recorder;
    const QString recording = box.Path("pa/recording.raw");
    recorder.setStandardOutputFile(recording);
    recorder.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    recorder.start("parec", {"--server=" + pulse.Server(), "--device=rec.monitor", "--raw", "--format=s16le",
                                "--rate=" + QString::number(RecordRate), "--channels=1", "--latency-msec=20"});
    ASSERT_TRUE(recorder.waitForStarted(10000)) << "parec: " << recorder.errorString().toStdString();
    // The monitor streams silence while the sink is idle: once bytes arrive, the recorder is on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(recording).size() > 4096; }, 10000))
        << "the recorder got nothing from the null sink\n" << pulse.Log().toStdString();

    const QString folder = box.Path("sources");
    QDir().mkpath(folder);
    const QString container = box.Path("tone.SHW");
    CreateSlideshow(container, {{MakeTestPhoto(folder + "/a.jpg", 64, 48), WriteFile(folder + "/tone.wav", MakeToneWav(ToneMillis, ToneHertz, 22050))},
                                   {MakeTestPhoto(folder + "/b.jpg", 64, 48), {}}});

    Res::InstallStringTable(&Res::PlayerStringTable());
    CreateMessageDialog();
    TPrivateFolder privateFolder("Reelvane");
    {
        TFSlideShow w(box.ProgramFolder(), privateFolder.Path());
        w.resize(640, 480);
        w.show();
        w.Start({container, false});
        ASSERT_EQ(w.PictureCount(), 2);
        w.Play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.Scroller()->Reader()->IsSoundPlaying(); }, 5000))
            << "the player did not start the picture's sound";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Scroller()->Reader()->IsSoundPlaying(); }, 15000));
        w.Stop();
    }
    DestroyMessageDialog();
    Res::InstallStringTable(&Res::EditorStringTable());
    // The tail of the sound is through the sink once a fifth of a second of silence follows it.
    const bool tailThrough = QTest::qWaitFor(
        [&] {
            const QByteArray raw = ReadFile(recording);
            const TSoundFound sound = Analyse(raw);
            return sound.First >= 0 && raw.size() / 2 - sound.Last > RecordRate / 5;
        },
        10000);
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));

    QFile f(recording);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TSoundFound found = Analyse(f.readAll());
    ASSERT_GE(found.First, 0) << "only silence reached the audio output\n" << pulse.Log().toStdString();
    EXPECT_TRUE(tailThrough) << "no silence followed the sound";
    const double seconds = double(found.Last - found.First) / RecordRate;
    EXPECT_NEAR(seconds, ToneMillis / 1000.0, 0.05) << "length of the sound heard, to its end";
    EXPECT_NEAR(found.Hertz, ToneHertz, ToneHertz * 0.03) << "pitch of the sound heard";
    EXPECT_GT(found.Peak, 0.3) << "loudness of the sound heard";
    EXPECT_LT(found.Peak, 0.7) << "loudness of the sound heard";
    // A copy to listen to: 16-bit mono raw at 44.1 kHz.
    QFile::remove(ArtifactsDir() + "/player-sound.raw");
    QFile::copy(recording, ArtifactsDir() + "/player-sound.raw");
}

} // namespace

namespace {

// Pause holds the picture's sound and Play goes on with it where it was: the audio output gets
// the tone once, whole, with silence while the show is paused, never its start again.
// (A test of its own: ctest runs it in a process of its own, whose audio service connects to
// this test's server.)
TEST(PlayerAudio, PauseHoldsTheSoundAndPlayGoesOnWhereItWas)
{
    TSandbox box;
    TPrivatePulse pulse(box.Path("pa"));
    const QString problem = pulse.WaitReady();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    qputenv("PULSE_SERVER", pulse.Server().toLocal8Bit());
    qputenv("PULSE_CLIENTCONFIG", pulse.ClientConfig().toLocal8Bit());
    QProcess recorder;
    const QString recording = box.Path("pa/recording.raw");
    recorder.setStandardOutputFile(recording);
    recorder.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    recorder.start("parec", {"--server=" + pulse.Server(), "--device=rec.monitor", "--raw", "--format=s16le",
                                "--rate=" + QString::number(RecordRate), "--channels=1", "--latency-msec=20"});
    ASSERT_TRUE(recorder.waitForStarted(10000)) << "parec: " << recorder.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(recording).size() > 4096; }, 10000));

    const QString folder = box.Path("sources");
    QDir().mkpath(folder);
    const QString container = box.Path("tone.SHW");
    CreateSlideshow(container, {{MakeTestPhoto(folder + "/a.jpg", 64, 48), WriteFile(folder + "/tone.wav", MakeToneWav(ToneMillis, ToneHertz, 22050))},
                                   {MakeTestPhoto(folder + "/b.jpg", 64, 48), {}}});
    Res::InstallStringTable(&Res::PlayerStringTable());
    CreateMessageDialog();
    TPrivateFolder privateFolder("Reelvane");
    {
        TFSlideShow w(box.ProgramFolder(), privateFolder.Path());
        w.resize(640, 480);
        w.show();
        w.Start({container, false});
        w.Play();
        // A third of the tone heard, then the show paused.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Windows(ReadAll(recording)).VoicedMillis() >= 300; }, 10000))
            << "the tone did not reach the audio output\n" << pulse.Log().toStdString();
        w.Pause();
        EXPECT_TRUE(w.Scroller()->Reader()->IsSoundPaused());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Windows(ReadAll(recording)).TrailingSilenceMillis() >= 700; }, 10000))
            << "the tone went on while the show was paused";
        const int heardBeforePlay = Windows(ReadAll(recording)).VoicedMillis();
        EXPECT_LT(heardBeforePlay, ToneMillis - 200) << "the tone went on while the show was paused";
        w.Play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Scroller()->Reader()->IsSoundPlaying(); }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Windows(ReadAll(recording)).TrailingSilenceMillis() >= 300; }, 10000));
        w.Stop();
    }
    DestroyMessageDialog();
    Res::InstallStringTable(&Res::EditorStringTable());
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));

    const QByteArray raw = ReadAll(recording);
    const TSoundWindows heard = Windows(raw);
    int gap = 0;
    EXPECT_EQ(heard.Parts(&gap), 2) << "the tone in two parts: before the pause and after it";
    EXPECT_GE(gap, 600) << "silence while paused";
    EXPECT_NEAR(heard.VoicedMillis(), ToneMillis, 60) << "the tone heard once in all, not its start again";
    QFile::remove(ArtifactsDir() + "/player-sound-paused.raw");
    QFile::copy(recording, ArtifactsDir() + "/player-sound-paused.raw");
}

} // namespace
