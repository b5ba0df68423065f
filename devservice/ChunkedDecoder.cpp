/*
 * Turns a chunked HTTP body back into plain bytes with a state machine that can stop in the middle
 * of a chunk or line and resume on the next call. It cycles through Size, Data and DataEnd for
 * each chunk and moves to Trailer at a chunk of size zero. The caller appends new bytes to the
 * same input and passes the same body each time, since the length of body counts against the cap.
 */
#include "devservice/ChunkedDecoder.h"

#include <algorithm>

namespace devservice {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ChunkedDecoder::Status ChunkedDecoder::Feed(std::string& input, std::string& body) {
    size_t at = 0;
    // Each return goes through here, so consumed bytes leave input once per call and the next call
    // starts at offset 0.
    auto finish = [&](Status s) {
        input.erase(0, at);
        return s;
    };
    while (true) {
        switch (state_) {
            case State::Size: {
                const size_t eol = input.find("\r\n", at);
                if (eol == std::string::npos) {
                    if (input.size() - at > kMaxLineBytes) return finish(Status::Malformed);
                    return finish(Status::NeedMore);
                }
                if (eol - at > kMaxLineBytes) return finish(Status::Malformed);
                // Extensions after ';' carry nothing the service uses.
                std::string_view line(input.data() + at, eol - at);
                line = line.substr(0, line.find(';'));
                while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                    line.remove_suffix(1);
                // At most 15 hex digits make 60 bits, so size cannot overflow a 64-bit size_t. The
                // line "1a" gives 1 * 16 + 10 = 26.
                if (line.empty() || line.size() > 15) return finish(Status::Malformed);
                size_t size = 0;
                for (char c : line) {
                    const int v = HexValue(c);
                    if (v < 0) return finish(Status::Malformed);
                    size = size * 16 + static_cast<size_t>(v);
                }
                at = eol + 2;
                if (size == 0) {
                    state_ = State::Trailer;
                } else {
                    // The min keeps the subtraction from wrapping if body is already over the cap.
                    // With a cap of 100 and 90 bytes held, a chunk of 11 is refused before its
                    // data is taken.
                    if (size > maxBodyBytes_ - std::min(body.size(), maxBodyBytes_))
                        return finish(Status::TooLarge);
                    remaining_ = size;
                    state_ = State::Data;
                }
                break;
            }
            case State::Data: {
                const size_t take = std::min(remaining_, input.size() - at);
                body.append(input, at, take);
                at += take;
                remaining_ -= take;
                if (remaining_ > 0) return finish(Status::NeedMore);
                state_ = State::DataEnd;
                break;
            }
            case State::DataEnd:
                if (input.size() - at < 2) return finish(Status::NeedMore);
                if (input.compare(at, 2, "\r\n") != 0) return finish(Status::Malformed);
                at += 2;
                state_ = State::Size;
                break;
            case State::Trailer: {
                const size_t eol = input.find("\r\n", at);
                if (eol == std::string::npos) {
                    if (trailerBytes_ + input.size() - at > kMaxTrailerBytes)
                        return finish(Status::TooLarge);
                    return finish(Status::NeedMore);
                }
                // The count runs over all trailer lines, breaks included, so many short lines
                // reach the cap too.
                trailerBytes_ += eol - at + 2;
                if (trailerBytes_ > kMaxTrailerBytes) return finish(Status::TooLarge);
                const bool last = eol == at;
                at = eol + 2;
                if (last) return finish(Status::Done);
                break;
            }
        }
    }
}

}  // namespace devservice
