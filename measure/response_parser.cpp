/*
 * Reads a measurement export as text into a sorted MeasuredResponse, or into a message naming the
 * first offending line. ParseResponseText refuses UTF-16 and binary input, then walks the lines.
 * Blank and comment lines are skipped, word lines count as headers until the first data line, and
 * SplitDataLine splits each data line on semicolons, commas or blanks. The first data line fixes
 * the column count, and every value is range-checked. Rows are then sorted by frequency and
 * repeated frequencies dropped. LoadResponseFile checks the file's kind and size before reading it
 * whole.
 */
#include "measure/response_parser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <optional>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <sys/stat.h>
#include <vector>

#include "platform/log/diag_log.h"

namespace kx::measure {
namespace {

struct Failure {
    int line;
    std::string message;
};

std::string_view Trim(std::string_view s)
{
    // A trailing '\r' is stripped as well, so CRLF line ends leave nothing behind.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsCommentLine(std::string_view s)
{
    // s must be non-empty; the caller skips empty lines first.
    switch (s.front()) {
    case '*': case '#': case ';': case '%': case '!': case '"': case '\'':
        return true;
    case '/':
        return s.size() > 1 && s[1] == '/';
    default:
        return false;
    }
}

// A line of words ("Freq", "Frequency(Hz)", "SPL"): a header before the data.
bool IsTextLine(std::string_view s) { return std::isalpha(static_cast<unsigned char>(s.front())) != 0; }

// "85,3": a comma with a digit on each side.
bool HasDecimalComma(std::string_view s)
{
    for (size_t i = 1; i + 1 < s.size(); ++i)
        if (s[i] == ',' && IsDigit(s[i - 1]) && IsDigit(s[i + 1]))
            return true;
    return false;
}

std::vector<std::string_view> SplitBlanks(std::string_view s)
{
    // Runs of spaces and tabs separate fields, so no empty field comes out.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Fields between single separators, each trimmed. One empty field at the
// end (a separator closing the line) is let through; others are kept empty
// for the caller to refuse.
std::vector<std::string_view> SplitOn(std::string_view s, char sep)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        out.push_back(Trim(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    // "20;85;" gives "20" and "85", while "20;;85" keeps an empty middle field.
    if (out.size() > 1 && out.back().empty())
        out.pop_back();
    return out;
}

std::string Quoted(std::string_view s)
{
    std::string out = "\"";
    out.append(s.substr(0, 40));
    if (s.size() > 40)
        out += "...";
    out += '"';
    return out;
}

std::string LinePrefix(int line) { return "line " + std::to_string(line) + ": "; }

bool ParseNumber(std::string_view s, double &value)
{
    // from_chars takes no leading '+', so one is removed here; the whole field must be consumed,
    // and infinities and NaNs are refused.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

// Splits one data line into its values, or says why it cannot.
std::optional<Failure> SplitDataLine(std::string_view s, int line, std::vector<std::string_view> &fields)
{
    const bool semicolons = s.find(';') != std::string_view::npos;
    const bool commas = s.find(',') != std::string_view::npos;
    const std::string decimalComma =
        "decimal comma in " + Quoted(s) + "; export the file with a decimal point (e.g. 85.3)";
    if (semicolons) {
        if (commas)
            return Failure{line, LinePrefix(line) + (HasDecimalComma(s) ? decimalComma
                                                                         : "both commas and semicolons in " + Quoted(s))};
        fields = SplitOn(s, ';');
    } else if (commas) {
        // "20,5 85,3" is two numbers with decimal commas; "20, 85.3" is CSV.
        const std::vector<std::string_view> blanks = SplitBlanks(s);
        // "20,5 85,3" splits on blanks into two fields with decimal commas and is refused. In "20,
        // 85.3" the comma of "20," has no digit after it, so the line goes on as CSV. A single
        // token such as "20,5,85,3" splits into four fields and fails below with a hint.
        const bool commaInsideValues =
            blanks.size() > 1 && std::any_of(blanks.begin(), blanks.end(), [](std::string_view b) {
                return HasDecimalComma(b);
            });
        if (commaInsideValues)
            return Failure{line, LinePrefix(line) + decimalComma};
        fields = SplitOn(s, ',');
    } else {
        fields = SplitBlanks(s);
    }
    if (std::any_of(fields.begin(), fields.end(), [](std::string_view f) { return f.empty(); }))
        return Failure{line, LinePrefix(line) + "empty value in " + Quoted(s)};
    // Only two or three fields pass: frequency, level and an optional phase.
    if (fields.size() == 1)
        return Failure{line, LinePrefix(line) + "only one value in " + Quoted(s) +
                                 "; a level in dB must follow the frequency"};
    if (fields.size() > 3) {
        std::string m = LinePrefix(line) + std::to_string(fields.size()) + " values in " + Quoted(s) +
                        "; expected frequency, level and an optional phase";
        if (commas && HasDecimalComma(s))
            m += " (decimal commas?)";
        return Failure{line, m};
    }
    return std::nullopt;
}

struct Row {
    double hz, db, phase;
};

std::optional<Failure> CheckEncoding(std::string_view text)
{
    if (text.size() >= 2 && ((uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFE) ||
                             (uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF)))
        return Failure{0, "the file is UTF-16 text; save the export as plain (ASCII or UTF-8) text"};
    if (text.find('\0') != std::string_view::npos)
        return Failure{0, "the file holds binary data, not a text export"};
    return std::nullopt;
}

ParseOutcome Fail(const Failure &f)
{
    ParseOutcome out;
    out.error = f.message;
    out.errorLine = f.line;
    return out;
}

} // namespace

ParseOutcome ParseResponseText(std::string_view text, const ParseLimits &limits)
{
    if (const auto bad = CheckEncoding(text))
        return Fail(*bad);
    // A UTF-8 byte-order mark is dropped so that it does not end up in the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    std::vector<Row> rows;
    size_t columns = 0;  // fixed by the first data line
    int lineNo = 0;
    std::vector<std::string_view> fields;
    size_t pos = 0;
    // Looping while pos <= size reads a last line that has no '\n', after which pos becomes size +
    // 1. Text ending in '\n' yields one extra empty line, which is skipped.
    while (pos <= text.size()) {
        const size_t eol = text.find('\n', pos);
        const std::string_view raw =
            text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
        // lineNo counts every line from 1, blank and comment lines too, so messages match the
        // file.
        ++lineNo;
        const std::string_view s = Trim(raw);
        if (s.empty() || IsCommentLine(s))
            continue;
        if (IsTextLine(s)) {
            // Words after the first data row are an error, not a second header.
            if (rows.empty())
                continue;  // a header
            return Fail({lineNo, LinePrefix(lineNo) + "text " + Quoted(s) + " where numbers were expected"});
        }
        if (const auto bad = SplitDataLine(s, lineNo, fields))
            return Fail(*bad);
        if (columns == 0)
            columns = fields.size();
        else if (fields.size() != columns)
            return Fail({lineNo, LinePrefix(lineNo) + std::to_string(fields.size()) + " values where the lines above have " +
                                     std::to_string(columns)});
        // Zeros fill the missing phase of two-column rows; the phase is stored only when columns
        // is 3.
        double v[3] = {0.0, 0.0, 0.0};
        for (size_t k = 0; k < fields.size(); ++k)
            if (!ParseNumber(fields[k], v[k]))
                return Fail({lineNo, LinePrefix(lineNo) + Quoted(fields[k]) + " is not a number"});
        // The negated comparison also refuses 0 and negative frequencies.
        if (!(v[0] > 0.0) || v[0] > limits.maxHz) {
            char m[96];
            std::snprintf(m, sizeof m, "frequency %g Hz is outside 0..%g Hz", v[0], limits.maxHz);
            return Fail({lineNo, LinePrefix(lineNo) + m});
        }
        if (std::fabs(v[1]) > limits.maxAbsDb) {
            char m[96];
            std::snprintf(m, sizeof m, "level %g dB is outside -%g..%g dB", v[1], limits.maxAbsDb, limits.maxAbsDb);
            return Fail({lineNo, LinePrefix(lineNo) + m});
        }
        // Checked before pushing, so rows never exceed maxPoints; the count includes lines later
        // dropped as duplicates.
        if (rows.size() == limits.maxPoints)
            return Fail({lineNo, "more than " + std::to_string(limits.maxPoints) + " data lines"});
        rows.push_back({v[0], v[1], v[2]});
    }

    if (rows.empty())
        return Fail({0, "no data: the file holds no lines of frequency and level"});

    ParseOutcome out;
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // reordered reports that the file's frequencies were not already rising; sorting indices
    // leaves rows in file order for the stable tie-break.
    out.reordered = !std::is_sorted(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.hz < b.hz; });
    // Stable: of equal frequencies the file's first line comes first and stays.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a].hz < rows[b].hz; });
    MeasuredResponse &r = out.response;
    for (size_t i : order) {
        // After sorting, equal frequencies are adjacent, so comparing with the last kept point
        // drops and counts each repeat.
        if (!r.hz.empty() && rows[i].hz == r.hz.back()) {
            ++out.duplicates;
            continue;
        }
        r.hz.push_back(rows[i].hz);
        r.db.push_back(rows[i].db);
        if (columns == 3)
            r.phase.push_back(rows[i].phase);
    }
    if (r.Size() < 2) {
        // A fresh outcome, so the reordered and duplicates results gathered above are not returned
        // with this error.
        ParseOutcome one;
        one.error = "only one frequency in the file; a response needs at least two";
        return one;
    }
    return out;
}

ParseOutcome LoadResponseFile(const std::string &path, const ParseLimits &limits)
{
    ParseOutcome out;
    // Binary mode passes the bytes unchanged, '\r' included, and Trim strips it.
    FILE *f = std::fopen(path.c_str(), "rb");
    struct stat st {};
    if (!f || ::fstat(::fileno(f), &st) != 0) {
        out.error = "cannot open " + path + ": " + std::strerror(errno);
        KX_LOG("measurement %s\n", out.error.c_str());
        if (f)
            std::fclose(f);
        return out;
    }
    // Directories, pipes and other non-regular files are refused, and so is an oversized file,
    // before any byte is read.
    if (!S_ISREG(st.st_mode) || st.st_size > limits.maxBytes) {
        out.error = S_ISREG(st.st_mode) ? path + " is " + std::to_string((long long)st.st_size) +
                                              " bytes, more than a measurement export can be (" +
                                              std::to_string(limits.maxBytes) + ")"
                                        : path + " is not a regular file";
        KX_LOG("measurement %s\n", out.error.c_str());
        std::fclose(f);
        return out;
    }
    std::string bytes(size_t(st.st_size), '\0');
    // An empty file skips fread and parses to the no-data error.
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    const bool readError = std::ferror(f) != 0;
    // errno is saved before fclose, which may change it.
    const int err = errno;
    std::fclose(f);
    if (readError) {
        out.error = "cannot read " + path + ": " + std::strerror(err);
        KX_LOG("measurement %s\n", out.error.c_str());
        return out;
    }
    // fread may return fewer bytes than fstat reported; only those bytes are parsed.
    bytes.resize(got);
    out = ParseResponseText(bytes, limits);
    if (!out.Ok())
        KX_LOG("measurement %s: %s\n", path.c_str(), out.error.c_str());
    return out;
}

} // namespace kx::measure
