// A fuzz target without libFuzzer, as a GoogleTest: feeds every file named on the command line
// (folders recursively, in name order) once through the target's LLVMFuzzerTestOneInput. The
// ordinary test build runs the seeds and the kept regression inputs this way, with any
// compiler; a crash, a sanitizer report or a broken promise of the target fails it.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

QStringList GInputs;   // the folders and files named on the command line
int GArgc = 0;
char** GArgv = nullptr;

TEST(FuzzReplay, EverySeedAndKeptInput)
{
    ASSERT_FALSE(GInputs.isEmpty()) << "no input folders or files given";
    QStringList files;
    for (const QString& input : GInputs) {
        if (QFileInfo(input).isDir()) {
            QStringList found;
            QDirIterator it(input, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            found.sort();
            EXPECT_FALSE(found.isEmpty()) << input.toStdString() << " holds no input";
            files += found;
        } else {
            ASSERT_TRUE(QFileInfo(input).isFile()) << input.toStdString() << ": no such file or folder";
            files << input;
        }
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&GArgc, &GArgv);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
    RecordProperty("inputs", int(files.size()));
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        GInputs << QString::fromLocal8Bit(argv[i]);
    GArgc = 1;
    GArgv = argv;
    return RUN_ALL_TESTS();
}
