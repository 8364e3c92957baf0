// Arbitrary bytes, fed in pieces of varying size, into the frame decoder: every frame
// it accepts decodes into its structure and encodes back into a frame it accepts again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tradeapi/Wire.h"

using namespace TradeApi::Wire;

// Feeds the input to one decoder piece by piece and takes out all complete frames after each
// piece, so frames get split at many different places. Each frame is then unpacked, packed again
// and given to a second decoder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FrameDecoder decoder;
    // Between 1 and 23, never 0, so the loop advances: a first byte of 30 gives 8, and 20 bytes
    // then go in as 8, 8 and 4.
    std::size_t piece = size ? data[0] % 23 + 1 : 1;
    DecodedFrame frame;
    std::vector<unsigned char> field;
    for (std::size_t at = 0; at < size; at += piece) {
        decoder.Feed(data + at, std::min(piece, size - at));
        // One piece can complete several frames, so the decoder is asked until it has none.
        for (;;) {
            FrameDecoder::Result r = decoder.Next(frame);
            if (r != FrameDecoder::Result::Frame) break;
            const MsgInfo* info = InfoOf(frame.msg);
            if (!info) std::abort();
            const void* decoded = nullptr;
            if (frame.field) {
                const FieldSchema* schema = SchemaOf(info->field);
                if (!schema || frame.fieldSize != schema->wireSize) std::abort();
                // Sized by the structure, not by its wire form, and zeroed so nothing of the
                // previous frame stays.
                field.assign(schema->size, 0);
                if (!DecodeField(info->field, frame.field, frame.fieldSize, field.data())) std::abort();
                decoded = field.data();
            }
            std::string again;
            AppendFrame(again, frame.msg, frame.requestId, frame.isLast, frame.sequence,
                        frame.hasRspInfo ? &frame.rspInfo : nullptr, decoded);
            // A fresh decoder, because the outer one may still hold the start of the next frame.
            FrameDecoder check;
            check.Feed(again.data(), again.size());
            DecodedFrame back;
            if (check.Next(back) != FrameDecoder::Result::Frame || back.msg != frame.msg ||
                back.requestId != frame.requestId || back.sequence != frame.sequence)
                std::abort();
        }
        // An error text ends the input; without one the decoder just needs more bytes.
        if (!decoder.Error().empty()) break;
    }
    return 0;
}
