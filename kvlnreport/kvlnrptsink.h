// Where an output file's bytes go as they are made, so that a large file is
// never held whole: a producer hands them on in pieces of a bounded size.
#ifndef KVLNRPTSINK_H
#define KVLNRPTSINK_H

#include <cstddef>
#include <functional>
#include <string>

namespace kvreport {

using ByteSink = std::function<void(const std::string& piece)>;

// Gathers small texts into pieces of some kPieceSize bytes for a sink.
class SinkBuffer {
public:
    static constexpr std::size_t kPieceSize = 1 << 16;

    explicit SinkBuffer(const ByteSink& sink) : sink_(sink) {}

    void add(const std::string& text) {
        buffer_ += text;
        if (buffer_.size() >= kPieceSize) {
            flush();
        }
    }
    // Hands on what is gathered; the producer's last call.
    void flush() {
        if (!buffer_.empty()) {
            sink_(buffer_);
            buffer_.clear();
        }
    }

private:
    const ByteSink& sink_;
    std::string buffer_;
};

}  // namespace kvreport

#endif
