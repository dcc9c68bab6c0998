// The program with a window probe for the real-window tests and benchmarks:
// the same start-up and main loop, plus an observer that writes
// - the widgets of every frame that differs from the one before to
//   RECORD_FILE, and
// - if FRAME_COUNT_FILE is given, the number of frames drawn so far to it,
//   after every frame (a test waits on it for the frames that follow an
//   event; an idle window draws none).
// Both files are written whole, then renamed into place.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "main/run_app.hpp"
#include "main/widget_record_text.hpp"

namespace hashgen {
namespace {

bool write_whole_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

class ProbeWriter final : public FrameObserver {
  public:
    ProbeWriter(std::filesystem::path record, std::optional<std::filesystem::path> frame_count)
        : record_(std::move(record)), frame_count_(std::move(frame_count)) {}

    void frame_drawn(const WidgetRecordList& widgets) override {
        ++frames_;
        write_record(widgets);
        write_frame_count();
    }

  private:
    void write_record(const WidgetRecordList& widgets) {
        std::string text = widget_records_to_text(widgets);
        if (written_ && text == last_text_) {
            return;
        }
        if (write_whole_file(record_, text)) {
            last_text_ = std::move(text);
            written_ = true;
        }
    }

    void write_frame_count() {
        if (frame_count_) {
            write_whole_file(*frame_count_, std::to_string(frames_) + "\n");
        }
    }

    std::filesystem::path record_;
    std::string last_text_;
    bool written_ = false;
    std::optional<std::filesystem::path> frame_count_;
    std::uint64_t frames_ = 0;
};

}  // namespace
}  // namespace hashgen

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s RECORD_FILE [FRAME_COUNT_FILE]\n", argv[0]);
        return 2;
    }
    std::optional<std::filesystem::path> frame_count;
    if (argc == 3) {
        frame_count = argv[2];
    }
    hashgen::ProbeWriter writer(argv[1], frame_count);
    hashgen::end_process(hashgen::run_app(&writer));
}
