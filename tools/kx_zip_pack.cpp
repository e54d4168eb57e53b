// Packs files into a password-protected zip archive under chosen names.
//
//   kx_zip_pack <archive> <password> <entry name>=<file>...
//
// A file its owner may run stays runnable once extracted.
#include "platform/zip/zip_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

// Each argument from the third on becomes one entry, split at its first '=': the entry name can't
// contain '=', but the file path can. An empty name is rejected. A file that can't be opened or
// stat-ed stops the run before anything is written. An entry is marked executable when the owner
// may run the file. Any failure prints a message and returns a non-zero code.
int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: kx_zip_pack <archive> <password> <entry name>=<file>...\n");
        return 2;
    }
    std::vector<kx::ZipWriteEntry> entries;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "kx_zip_pack: %s is not <entry name>=<file>\n", argv[i]);
            return 2;
        }
        const std::string file = arg.substr(eq + 1);
        std::ifstream in(file, std::ios::binary);
        struct stat st{};
        if (!in || ::stat(file.c_str(), &st) != 0) {
            std::fprintf(stderr, "kx_zip_pack: cannot read %s\n", file.c_str());
            return 1;
        }
        kx::ZipWriteEntry e;
        e.name = arg.substr(0, eq);
        e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        e.executable = (st.st_mode & S_IXUSR) != 0;
        entries.push_back(std::move(e));
    }
    std::string error;
    if (!kx::WriteZipArchive(argv[1], entries, argv[2], &error)) {
        std::fprintf(stderr, "kx_zip_pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
