#include "cli/line_reader.hpp"

#include <array>

namespace quillnest::cli {

LineStatus read_line(std::istream& in, std::string& line, std::size_t max_bytes) {
    line.clear();
    std::array<char, std::size_t{64} * 1024> chunk{};
    bool too_long = false;
    bool read_any = false;
    const auto keep = [&](std::streamsize count) {
        const auto size = static_cast<std::size_t>(count);
        if (too_long || line.size() + size > max_bytes) {
            too_long = true;
            line.clear();
            return;
        }
        line.append(chunk.data(), size);
    };
    while (true) {
        in.getline(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize count = in.gcount();
        if (in.bad()) {
            return LineStatus::End;
        }
        if (in.eof()) {
            // The last line of an input that does not end in a newline.
            if (count == 0 && !read_any) {
                return LineStatus::End;
            }
            keep(count);
            return too_long ? LineStatus::TooLong : LineStatus::Line;
        }
        if (in.fail()) {
            // The chunk filled up before the newline: keep going with the same line.
            in.clear();
            keep(count);
            read_any = true;
            continue;
        }
        keep(count - 1);  // gcount includes the newline that getline consumed
        return too_long ? LineStatus::TooLong : LineStatus::Line;
    }
}

}  // namespace quillnest::cli
