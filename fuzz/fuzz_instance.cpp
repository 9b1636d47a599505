// The single-instance hand-over as the running copy reads it (InstanceMessage::TReader), fed
// in pieces: the first input byte chooses the piece sizes, the rest is what arrives on the
// socket. The reader never holds more than its bound, takes bytes only up to a message's end,
// gives lines without line breaks, and a message it completes is one the sender could have
// written (encoded again, it reads back the same).
#include "FuzzSupport.h"

#include "platform/InstanceGuard.h"

using TState = InstanceMessage::TReader::TState;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Pieces of 1 to 256 bytes, varying with the position; 0 sends everything at once.
    const int step = data[0];
    const QByteArray stream = Fuzz::Bytes(data + 1, size - 1);
    InstanceMessage::TReader reader;
    bool tooLarge = false;
    for (qsizetype at = 0, k = 0; at < stream.size(); ++k) {
        const qsizetype piece = step == 0 ? stream.size() : 1 + (step * (k + 1)) % 256;
        const QByteArrayView bytes = QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at));
        qsizetype taken = 0;
        while (taken < bytes.size()) {
            const qsizetype heldBefore = reader.Held();
            qsizetype used = -1;
            const TState state = reader.Feed(bytes.sliced(taken), used);
            const QString what = QStringLiteral("at %1: state %2, used %3, held %4").arg(at + taken).arg(int(state)).arg(used).arg(reader.Held());
            FUZZ_CHECK(reader.Held() <= InstanceMessage::MaxBytes, what);
            FUZZ_CHECK(used >= 0 && used <= bytes.size() - taken, what);
            if (tooLarge)
                FUZZ_CHECK(state == TState::TooLarge && used == 0, what);
            if (state == TState::TooLarge) {
                FUZZ_CHECK(heldBefore + used >= InstanceMessage::MaxBytes || tooLarge, what);
                tooLarge = true;
                break;
            }
            FUZZ_CHECK(used > 0, what);
            taken += used;
            if (state == TState::Incomplete) {
                FUZZ_CHECK(taken == bytes.size(), what);
                continue;
            }
            // A whole message: it ended with an empty line, right where the reader stopped.
            FUZZ_CHECK(reader.Held() == 0 && bytes[taken - 1] == '\n', what);
            const QStringList lines = reader.Lines();
            for (const QString& line : lines)
                FUZZ_CHECK(!line.isEmpty() && !line.contains(u'\n'), what);
            const std::optional<QByteArray> again = InstanceMessage::Encode(lines);
            // (A line with a carriage return, or one that grew past the bound as its invalid UTF-8
            // became replacement characters, cannot be sent.)
            if (again) {
                InstanceMessage::TReader second;
                qsizetype secondUsed = 0;
                FUZZ_CHECK(second.Feed(*again, secondUsed) == TState::Complete && secondUsed == again->size()
                        && second.Lines() == lines, what);
            }
        }
        if (tooLarge)
            break;
        at += bytes.size();
    }
    return 0;
}
