// The program with a window probe for the real-window tests: the same
// start-up and main loop, plus an observer that writes the widgets of every
// frame that differs from the one before to the file named on the command
// line (written whole, then renamed into place).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "main/run_app.hpp"
#include "main/widget_record_text.hpp"

namespace hashgen {
namespace {

class RecordFileWriter final : public FrameObserver {
  public:
    explicit RecordFileWriter(std::filesystem::path path) : path_(std::move(path)) {}

    void frame_drawn(const WidgetRecordList& widgets) override {
        std::string text = widget_records_to_text(widgets);
        if (written_ && text == last_text_) {
            return;
        }
        std::filesystem::path temporary = path_;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) {
                return;
            }
        }
        std::error_code error;
        std::filesystem::rename(temporary, path_, error);
        if (!error) {
            last_text_ = std::move(text);
            written_ = true;
        }
    }

  private:
    std::filesystem::path path_;
    std::string last_text_;
    bool written_ = false;
};

}  // namespace
}  // namespace hashgen

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RECORD_FILE\n", argv[0]);
        return 2;
    }
    hashgen::RecordFileWriter writer{std::filesystem::path(argv[1])};
    hashgen::end_process(hashgen::run_app(&writer));
}
