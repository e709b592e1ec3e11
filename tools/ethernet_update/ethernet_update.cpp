// Ethernet_Update: reads the update job Ethernet_Update.xml beside its own
// program file (never from the working folder; it takes no arguments) and
// sends the job's files to the device, showing the progress in a window. The
// log goes to standard output as well. Exit status 0 only when every
// operation succeeded, and was verified where the job asks for read-back.
//
// It closes by itself 3 s after success; after a failure it stays open until
// it is closed. For tests and scripts, the environment may say otherwise:
//   LANTROV_UPDATER_CLOSE_MS=N           close N ms after success
//   LANTROV_UPDATER_EXIT_ON_FAILURE=1    end at once after a failure

#include "updater_window.h"

#include "update/update_job.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int Close_Delay_Ms()
{
    const char* text = std::getenv("LANTROV_UPDATER_CLOSE_MS");
    if (text == nullptr || *text == '\0') return 3000;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value >= 0 && value <= 600000 ? int(value) : 3000;
}

bool Exit_On_Failure()
{
    const char* text = std::getenv("LANTROV_UPDATER_EXIT_ON_FAILURE");
    return text != nullptr && std::string(text) == "1";
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);

    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "Ethernet_Update cannot find its own folder: %s\n", error.message().c_str());
        return 1;
    }
    const std::string job_path = lantrov::update::Update_Job_Path(program.parent_path().string());

    lantrov::device::Update_Runner runner([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    runner.Start(job_path);

    bool success = false;
    lantrov::updater::Updater_Window window(runner);
    window.On_Finished = [&](bool ok) {
        success = ok;
        if (ok) {
            const int delay = Close_Delay_Ms();
            window.Announce_Closing(delay / 1000.0);
            QTimer::singleShot(delay, &window, [&window] { window.close(); });
        }
        else if (Exit_On_Failure()) {
            QTimer::singleShot(0, &window, [&window] { window.close(); });
        }
    };
    window.show();
    window.Refresh();
    application.exec();
    return success ? 0 : 1;
}
