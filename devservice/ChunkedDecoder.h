#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace devservice {

// Undoes Transfer-Encoding: chunked as the bytes arrive, holding no more than the cap of
// decoded body: a stream that passes it is refused at once, not read to its end.
class ChunkedDecoder {
  public:
    enum class Status { NeedMore, Done, Malformed, TooLarge };

    explicit ChunkedDecoder(size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

    // Consumes what it can from the front of `input` (erasing it), appending data to `body`.
    // Done leaves the bytes after the last chunk's trailers in `input`.
    Status Feed(std::string& input, std::string& body);

  private:
    enum class State { Size, Data, DataEnd, Trailer };

    static constexpr size_t kMaxLineBytes = 1024;
    static constexpr size_t kMaxTrailerBytes = 8 * 1024;

    size_t maxBodyBytes_;
    State state_ = State::Size;
    size_t remaining_ = 0;
    size_t trailerBytes_ = 0;
};

}  // namespace devservice
