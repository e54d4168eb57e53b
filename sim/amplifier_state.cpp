/*
 * Holds the simulated amplifier's default settings and moves the whole state to and from a JSON
 * file. Two visitor templates list every value of a scene and of the device in a fixed order, and
 * both the writer and the reader walk them, so each JSON array is simply the values in that order.
 * Reading builds a fresh default state, fills in whatever the file gets right, collects a note for
 * everything else and then replaces this state. Saving writes a temporary file beside the target
 * and renames it over the target.
 */
#include "sim/amplifier_state.h"

#include <cjson/cJSON.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

namespace kx::sim {
namespace {

constexpr std::array<uint16_t, kBands> kIsoBands = {20,   25,   31,   40,   50,   63,   80,   100,  125,  160,  200,
                                                    250,  315,  400,  500,  630,  800,  1000, 1250, 1600, 2000, 2500,
                                                    3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

struct RoleCrossover {
    uint8_t role;
    SimFilter hp, lp;
};
// The amplifier's factory roles of outputs 0..7 with their crossovers.
constexpr std::array<RoleCrossover, kOutputs> kFactoryRoles = {{
    {6, {3, 20, 0}, {3, 20000, 0}},
    {12, {3, 20, 0}, {3, 20000, 0}},
    {15, {3, 20, 0}, {3, 20000, 0}},
    {18, {3, 20, 0}, {3, 20000, 0}},
    {19, {3, 3400, 2}, {3, 20000, 0}},
    {20, {3, 70, 3}, {3, 320, 2}},
    {22, {1, 30, 4}, {1, 50, 2}},
    {23, {1, 30, 4}, {1, 50, 2}},
}};

// FromJson accepts only files carrying exactly this number.
constexpr int kFileVersion = 1;

// Calls group(name, fields) for each group of a scene's values; `fields`
// takes a callback that is handed every value of the group by reference.
template <typename Group>
void ForEachGroup(SceneSettings &s, Group &&group)
{
    // The visiting order is the order of the numbers in each group's JSON array, and both ToJson
    // and FromJson rely on it, so moving or adding a field here changes the file layout.
    group("bands", [&](auto &&field) {
        for (SimOutput &o : s.outputs)
            for (SimBand &b : o.bands) {
                field(b.freq);
                field(b.q100);
                field(b.gain10);
            }
    });
    group("filters", [&](auto &&field) {
        for (SimOutput &o : s.outputs)
            for (SimFilter *f : {&o.hp, &o.lp}) {
                field(f->type);
                field(f->freq);
                field(f->slope);
            }
    });
    group("channels", [&](auto &&field) {
        for (SimOutput &o : s.outputs) {
            field(o.delayUs);
            field(o.trim100);
            field(o.mute);
            field(o.phase);
            field(o.role);
            field(o.eqBypass);
            field(o.solo);
        }
    });
    group("link", [&](auto &&field) {
        field(s.link);
        field(s.lock);
        for (uint8_t &p : s.linkPairs)
            field(p);
    });
    group("routing", [&](auto &&field) {
        for (auto &row : s.routing)
            for (uint16_t &m : row)
                field(m);
    });
    group("mixLevel", [&](auto &&field) {
        for (auto &source : s.mixLevel)
            for (auto &row : source)
                for (uint8_t &v : row)
                    field(v);
    });
    group("inputPhase", [&](auto &&field) {
        for (auto &row : s.inputPhase)
            for (uint8_t &v : row)
                field(v);
    });
    group("crossMix", [&](auto &&field) {
        for (auto &row : s.crossMix)
            for (SimCrossMix &m : row) {
                field(m.viceSource);
                field(m.viceChannel);
                field(m.viceGain);
            }
    });
    group("bridges", [&](auto &&field) {
        for (uint8_t &b : s.bridges)
            field(b);
    });
}

// Pairs each device value with its JSON key; the same list both writes and reads the "device"
// object.
template <typename Visit>
void ForEachDeviceValue(DeviceSettings &d, Visit &&field)
{
    field("sourceCode", d.sourceCode);
    field("volume", d.volume);
    field("subVolume", d.subVolume);
    field("mute", d.mute);
    field("ampMute", d.ampMute);
    field("remOut1", d.remOut1);
    field("remOut2", d.remOut2);
    field("spkOhm", d.spkOhm);
    field("spkConfig", d.spkConfig);
    field("acc", d.acc);
    field("currentScene", d.currentScene);
    field("validScenes", d.validScenes);
}

// Stores a JSON number into a field if it fits the field's type.
template <typename T>
bool Assign(const cJSON *item, T &field)
{
    // Only an integer inside T's range is stored: 256 or -1 for a uint8_t, or 2.5 for any type,
    // returns false and leaves the field as it was.
    if (!cJSON_IsNumber(item))
        return false;
    const double v = item->valuedouble;
    if (v < double(std::numeric_limits<T>::min()) || v > double(std::numeric_limits<T>::max()) ||
        v != static_cast<double>(static_cast<long long>(v)))
        return false;
    field = static_cast<T>(static_cast<long long>(v));
    return true;
}

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

} // namespace

// Starts from the member defaults, then gives each output the 31 band frequencies of kIsoBands,
// its factory role and crossover, and sets the routing and mix levels of all nine sources.
SceneSettings SceneSettings::Defaults()
{
    SceneSettings s;
    for (int c = 0; c < kOutputs; ++c) {
        SimOutput &o = s.outputs[size_t(c)];
        for (int b = 0; b < kBands; ++b)
            o.bands[size_t(b)].freq = kIsoBands[size_t(b)];
        o.role = kFactoryRoles[size_t(c)].role;
        o.hp = kFactoryRoles[size_t(c)].hp;
        o.lp = kFactoryRoles[size_t(c)].lp;
    }
    constexpr std::array<uint16_t, kOutputs> kMasks = {1, 2, 1, 2, 3, 3, 1, 2};
    constexpr std::array<uint16_t, kOutputs> kMasksLowHi = {1, 2, 4, 8, 3, 3, 1, 2};
    for (int src = 0; src < kSources; ++src) {
        // Sources 4 and 5 take the second mask table and every other source takes the first; in
        // every input row, outputs 0..3 get level 100 and outputs 4..7 get level 75.
        s.routing[size_t(src)] = (src == 4 || src == 5) ? kMasksLowHi : kMasks;
        for (auto &row : s.mixLevel[size_t(src)])
            for (int o = 0; o < kOutputs; ++o)
                row[size_t(o)] = o < 4 ? 100 : 75;
    }
    return s;
}

AmplifierState AmplifierState::Defaults()
{
    AmplifierState a;
    // The live scene and all stored scenes start from the same settings, and every name byte set
    // to 0xFF marks the ten names as erased.
    a.scenes.fill(SceneSettings::Defaults());
    for (auto &name : a.names)
        name.fill(0xFF);
    return a;
}

std::string AmplifierState::ToJson() const
{
    // The visitors hand out references; nothing is written through them here.
    AmplifierState &self = const_cast<AmplifierState &>(*this);
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "version", kFileVersion);

    cJSON *device = cJSON_AddObjectToObject(root.get(), "device");
    ForEachDeviceValue(self.device, [&](const char *key, auto &v) { cJSON_AddNumberToObject(device, key, v); });

    // Each name is written as its 16 raw bytes, so an erased name comes out as sixteen 255s.
    cJSON *names = cJSON_AddArrayToObject(root.get(), "names");
    for (const auto &name : self.names) {
        cJSON *bytes = cJSON_CreateArray();
        for (uint8_t c : name)
            cJSON_AddItemToArray(bytes, cJSON_CreateNumber(c));
        cJSON_AddItemToArray(names, bytes);
    }

    cJSON *memory = cJSON_AddArrayToObject(root.get(), "memory");
    // The memory map is written as [address, word] pairs, in ascending address order because
    // std::map iterates sorted.
    for (const auto &[address, word] : self.memory) {
        cJSON *pair = cJSON_CreateArray();
        cJSON_AddItemToArray(pair, cJSON_CreateNumber(address));
        cJSON_AddItemToArray(pair, cJSON_CreateNumber(word));
        cJSON_AddItemToArray(memory, pair);
    }

    cJSON *scenes = cJSON_AddArrayToObject(root.get(), "scenes");
    for (SceneSettings &scene : self.scenes) {
        cJSON *obj = cJSON_CreateObject();
        // Each group becomes one flat array of numbers in visiting order.
        ForEachGroup(scene, [&](const char *key, auto &&fields) {
            cJSON *values = cJSON_AddArrayToObject(obj, key);
            fields([&](auto &v) { cJSON_AddItemToArray(values, cJSON_CreateNumber(v)); });
        });
        cJSON_AddItemToArray(scenes, obj);
    }

    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_PrintUnformatted(root.get()), cJSON_free);
    // An empty string is returned when cJSON cannot print the tree.
    return text ? std::string(text.get()) : std::string();
}

bool AmplifierState::FromJson(const std::string &text, std::string &error)
{
    // A text that is not a JSON object, or a version other than kFileVersion, is refused before
    // anything in this state changes.
    JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
    if (!root || !cJSON_IsObject(root.get())) {
        error = "not a JSON object";
        return false;
    }
    int version = 0;
    if (!Assign(cJSON_GetObjectItemCaseSensitive(root.get(), "version"), version) || version != kFileVersion) {
        error = "unknown state file version";
        return false;
    }

    // Parse into a copy: a file broken half way leaves this state as it was.
    AmplifierState next = Defaults();
    // Every problem is recorded by name and joined with "; ", for example "device.volume;
    // names[3]"; reading goes on after each one.
    std::string problems;
    auto complain = [&](const std::string &what) {
        if (!problems.empty())
            problems += "; ";
        problems += what;
    };

    const cJSON *device = cJSON_GetObjectItemCaseSensitive(root.get(), "device");
    // A device key that is missing, not a number or out of its field's range keeps its default and
    // is named.
    ForEachDeviceValue(next.device, [&](const char *key, auto &v) {
        if (!Assign(cJSON_GetObjectItemCaseSensitive(device, key), v))
            complain(std::string("device.") + key);
    });

    const cJSON *names = cJSON_GetObjectItemCaseSensitive(root.get(), "names");
    // The names array must hold exactly ten entries, or all names stay erased. Each entry must be
    // sixteen numbers from 0 to 255; it is built in a copy, so a bad byte part-way leaves that
    // name erased rather than half written.
    if (cJSON_GetArraySize(names) != kStoredScenes) {
        complain("names");
    } else {
        for (int n = 0; n < kStoredScenes; ++n) {
            const cJSON *bytes = cJSON_GetArrayItem(names, n);
            auto name = next.names[size_t(n)];
            bool ok = cJSON_GetArraySize(bytes) == kNameBytes;
            for (int i = 0; ok && i < kNameBytes; ++i)
                ok = Assign(cJSON_GetArrayItem(bytes, i), name[size_t(i)]);
            if (ok)
                next.names[size_t(n)] = name;
            else
                complain("names[" + std::to_string(n) + "]");
        }
    }

    const cJSON *pair = nullptr;
    // A missing memory array leaves the map empty without a complaint. A pair that is not two
    // 32-bit numbers is skipped and named, and a repeated address keeps the word given last.
    cJSON_ArrayForEach(pair, cJSON_GetObjectItemCaseSensitive(root.get(), "memory"))
    {
        uint32_t address = 0, word = 0;
        if (cJSON_GetArraySize(pair) == 2 && Assign(cJSON_GetArrayItem(pair, 0), address) &&
            Assign(cJSON_GetArrayItem(pair, 1), word))
            next.memory[address] = word;
        else
            complain("memory");
    }

    const cJSON *scenes = cJSON_GetObjectItemCaseSensitive(root.get(), "scenes");
    // Exactly eleven scenes are needed, live scene first; any other count leaves every scene at
    // its defaults.
    if (cJSON_GetArraySize(scenes) != int(next.scenes.size())) {
        complain("scenes");
    } else {
        for (size_t n = 0; n < next.scenes.size(); ++n) {
            const cJSON *obj = cJSON_GetArrayItem(scenes, int(n));
            ForEachGroup(next.scenes[n], [&](const char *key, auto &&fields) {
                const cJSON *values = cJSON_GetObjectItemCaseSensitive(obj, key);
                // Count first: a group of the wrong size keeps its defaults whole.
                int expected = 0;
                // Runs the group's visitor once only to count its fields, for example 744 for
                // bands (8 outputs × 31 bands × 3).
                fields([&](auto &) { ++expected; });
                if (cJSON_GetArraySize(values) != expected) {
                    complain("scenes[" + std::to_string(n) + "]." + key);
                    return;
                }
                const cJSON *item = values ? values->child : nullptr;
                bool ok = true;
                // Values are taken in order until the first one Assign refuses. Fields before it
                // keep the file's values, and that field and all after it keep their defaults.
                // Example: if the 5th of the 20 bridges is 300, bridges 1 to 4 come from the file.
                fields([&](auto &v) {
                    auto copy = v;
                    if (ok && Assign(item, copy))
                        v = copy;
                    else
                        ok = false;
                    item = item ? item->next : nullptr;
                });
                if (!ok)
                    complain("scenes[" + std::to_string(n) + "]." + key);
            });
        }
    }

    *this = std::move(next);
    // The state was already replaced, even when problems were found, so a false result here means
    // partly loaded data, not an unchanged state.
    error = problems;
    return problems.empty();
}

bool AmplifierState::SaveFile(const std::string &path, std::string &error) const
{
    // Written to a file of its own beside the target, flushed to the disk and
    // renamed over the target: neither a crash nor a second writer of the same
    // path can leave half a file, or two files mixed, under the name.
    static std::atomic<unsigned> serial{0};
    const std::string text = ToJson() + '\n';
    std::string temp;
    int fd = -1;
    // The process id and a process-wide counter make the temporary name unique, and O_EXCL refuses
    // a file that already exists. Only that case (EEXIST) moves on to the next name, for up to 100
    // tries; any other error stops at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    // Closes the descriptor if it is still open and removes the temporary file, so the target
    // keeps its old contents.
    auto fail = [&](const std::string &what) {
        error = what + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    // write may take fewer bytes than asked, so the loop carries on from where it stopped and
    // retries a call interrupted by a signal.
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("cannot write " + temp);
        done += size_t(n);
    }
    if (::fsync(fd) != 0)
        return fail("cannot flush " + temp);
    const int closed = ::close(fd);
    // Marked as closed before the result is checked, so fail does not close the descriptor a
    // second time.
    fd = -1;
    if (closed != 0)
        return fail("cannot write " + temp);
    // rename replaces the target in one step only within one filesystem, which is why the
    // temporary file is placed beside it.
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot replace " + path);
    return true;
}

// Reads the whole file as raw bytes and leaves every rule about partial or broken data to
// FromJson.
bool AmplifierState::LoadFile(const std::string &path, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return FromJson(text.str(), error);
}

} // namespace kx::sim
