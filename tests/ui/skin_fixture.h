#pragma once
// Password-protected skin archives for tests, built in memory.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <map>
#include <string>

namespace kx::test {

inline constexpr const char *kFixturePassword = "fixture-pw";

// entries: archive name -> bytes; every entry encrypted with `password`.
QByteArray MakeZip(const std::map<std::string, QByteArray> &entries, const std::string &password,
                   bool deflate = true);

// Every file under tests/ui/fixtures, by its path below that folder.
std::map<std::string, QByteArray> FixtureEntries();

// A w x h PNG of one colour.
QByteArray SolidPng(int w, int h, QColor color);

// Loads the fixture skin (plus `extra` entries) into the process-wide
// resource manager and points the language manager at it (cleared).
void LoadFixtureSkin(const std::map<std::string, QByteArray> &extra = {});

} // namespace kx::test
