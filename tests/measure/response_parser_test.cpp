/*
 * Drives ParseResponseText and LoadResponseFile with tables of frequency-response text. Accepted
 * inputs are checked column by column, and refused ones by the line blamed and part of the
 * message. Accepted inputs must come back in order with no duplicates, and one separate case
 * checks sorting and first-wins removal of repeated frequencies. Refused inputs name the 1-based
 * line the parser must blame, or 0 when the fault lies with the file as a whole. ParseLimits is
 * lowered to force the point and byte caps, and the loader reads a real temporary file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "measure/response_parser.h"

namespace kx::measure {
namespace {

// One input that must parse; an empty phase vector means the text has only frequency and level
// columns, so no phase may be invented.
struct Accepted {
    const char *name;
    std::string text;
    std::vector<double> hz, db, phase;
};

// The layouts measurement exports come in, each read to the same numbers.
const Accepted kAccepted[] = {
    {"text export: star comments, header words, three columns, CRLF",
     "* Measurement data\r\n* Smoothing: none\r\n* Freq(Hz) SPL(dB) Phase(degrees)\r\n"
     "20.000 75.25 -12.5\r\n1000.0   80.000   3.0\r\n20000 70.5 179.9\r\n",
     {20, 1000, 20000}, {75.25, 80, 70.5}, {-12.5, 3, 179.9}},
    {"frd: hash comments, tabs, exponents and a plus sign",
     "# driver on baffle\n\n2.0e1\t+85.1\t-170\n1.5e2\t86\t-90\n",
     {20, 150}, {85.1, 86}, {-170, -90}},
    {"CSV with a quoted header and spaces after the commas",
     "\"Frequency\",\"dB\"\n20, -3.5\n100, 0.25,\n", {20, 100}, {-3.5, 0.25}, {}},
    {"semicolons, header word, comment after the data",
     "Freq;SPL;Phase\n20;85;1\n// a note\n40;84;2\n", {20, 40}, {85, 84}, {1, 2}},
    {"UTF-8 byte-order mark, no trailing newline", "\xEF\xBB\xBF" "31.5 -1\n63 -2", {31.5, 63}, {-1, -2}, {}},
};

TEST(ParseResponseText, ReadsEveryExportLayout)
{
    for (const Accepted &c : kAccepted) {
        SCOPED_TRACE(c.name);
        const ParseOutcome r = ParseResponseText(c.text);
        ASSERT_TRUE(r.Ok()) << r.error;
        EXPECT_EQ(r.response.hz, c.hz);
        EXPECT_EQ(r.response.db, c.db);
        // Exact equality: each number in the text must become the same double the C++ literal
        // gives, e.g. 2.0e1 becomes 20 and +85.1 becomes 85.1.
        EXPECT_EQ(r.response.phase, c.phase);
        EXPECT_FALSE(r.reordered);
        EXPECT_EQ(r.duplicates, 0);
    }
}

TEST(ParseResponseText, SortsAndKeepsTheFirstOfRepeatedFrequencies)
{
    // Worked: file order is 1000, 20, 1000, 500, 20; sorted this gives 20, 500, 1000, and the
    // first line of each repeated frequency wins, so 20 keeps level 2 and phase 20, 1000 keeps
    // level 1 and phase 10, and two lines are dropped.
    const ParseOutcome r = ParseResponseText("1000 1 10\n20 2 20\n1000 3 30\n500 4 40\n20 5 50\n");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_TRUE(r.reordered);
    EXPECT_EQ(r.duplicates, 2);
    EXPECT_EQ(r.response.hz, (std::vector<double>{20, 500, 1000}));
    EXPECT_EQ(r.response.db, (std::vector<double>{2, 4, 1}));
    EXPECT_EQ(r.response.phase, (std::vector<double>{20, 40, 10}));
}

// One input that must be refused, with the line and message text the parser must give.
struct Refused {
    const char *name;
    std::string text;
    int line;            // 0: not one line's fault
    const char *saying;  // part of the message
};

const Refused kRefused[] = {
    {"decimal commas with semicolons", "* x\n20;85,3\n", 2, "decimal comma"},
    {"decimal commas with blanks", "20.5 85.3\n30,5 85,3\n", 2, "decimal comma"},
    {"decimal commas with tabs", "20,5\t85,3\t-12,0\n", 1, "decimal comma"},
    {"four values, decimal commas suspected", "20,5,85,3\n", 1, "decimal commas?"},
    {"a word in the numbers", "20 85\n30 85dB\n", 2, "\"85dB\" is not a number"},
    {"text after the data", "20 85\n30 84\nend of data\n", 3, "where numbers were expected"},
    {"a column less than above", "20 85 1\n30 84\n", 2, "2 values where the lines above have 3"},
    {"frequency only", "20\n", 1, "only one value"},
    {"empty CSV field", "20,,85\n", 1, "empty value"},
    {"zero frequency", "0 85\n20 85\n", 1, "outside 0..1e+06 Hz"},
    {"absurd level", "20 85\n30 9000\n", 2, "level 9000 dB"},
    {"not a finite number", "20 nan\n", 1, "\"nan\" is not a number"},
    {"empty file", "", 0, "no data"},
    {"comments only", "* nothing\n# here\n\n", 0, "no data"},
    {"one frequency, given twice", "100 1\n100 2\n", 0, "only one frequency"},
    {"UTF-16", std::string("\xFF\xFE" "2\0" "0\0", 6), 0, "UTF-16"},
    {"binary", std::string("20 85\n\0\0\x01", 9), 0, "binary"},
};

TEST(ParseResponseText, RefusesMalformedAndAbsurdFilesNamingTheLine)
{
    for (const Refused &c : kRefused) {
        SCOPED_TRACE(c.name);
        const ParseOutcome r = ParseResponseText(c.text);
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.errorLine, c.line);
        EXPECT_NE(r.error.find(c.saying), std::string::npos) << r.error;
        // Errors tied to a line must also start with "line N: "; rfind from position 0 is a
        // starts-with check.
        if (c.line > 0) {
            EXPECT_EQ(r.error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << r.error;
        }
    }
}

TEST(ParseResponseText, StopsAtThePointLimit)
{
    ParseLimits limits;
    limits.maxPoints = 3;
    const ParseOutcome r = ParseResponseText("20 1\n30 1\n40 1\n50 1\n", limits);
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.errorLine, 4);
    EXPECT_NE(r.error.find("more than 3"), std::string::npos) << r.error;
}

TEST(LoadResponseFile, ReadsAFileAndRefusesMissingOrOversizedOnes)
{
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "measure_load";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "woofer.frd").string();
    // The temporary stream flushes and closes at the end of this statement, so the 25-byte file is
    // complete before it is loaded; a maxBytes of 10 below then forces the size refusal.
    std::ofstream(path) << "* woofer\n20 85 0\n40 86 0\n";

    const ParseOutcome ok = LoadResponseFile(path);
    ASSERT_TRUE(ok.Ok()) << ok.error;
    EXPECT_EQ(ok.response.hz, (std::vector<double>{20, 40}));

    ParseLimits small;
    small.maxBytes = 10;
    const ParseOutcome big = LoadResponseFile(path, small);
    EXPECT_NE(big.error.find("more than a measurement export can be"), std::string::npos) << big.error;

    const ParseOutcome missing = LoadResponseFile((dir / "none.txt").string());
    // The expected text is the operating system's message for a missing file, carried into the
    // error.
    EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kx::measure
