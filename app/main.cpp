// Placeholder entry point until the windows exist: starts the log as the
// panel will and exits.
#include "app/diag_log.h"

#include <filesystem>

int main()
{
    namespace fs = std::filesystem;
    if (fs::exists("savelog.ini")) {
        diaglog::Start((fs::current_path() / "save.log").string());
        KX_LOG("MODEL_NAME: %s\n", "KOV 4.8pin DSP");
        KX_LOG("MODEL_ID: %d\n", 92);
        KX_LOG("VERSION: %s\n", "v6.7.94");
        KX_LOG("INNER_FW: %d, %d\n", 1, 41);
    }
    diaglog::Close();
    return 0;
}
