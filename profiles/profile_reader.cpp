/*
 * Turns profile text into parameter sets through cJSON. Parse builds the tree, ModelMatches admits
 * only files for kModelId, and the readers then fetch the keys they need by name, so the order of
 * keys in the text does not matter. Each Read helper returns false on the first flaw, mostly after
 * Flaw has logged the key, and the && chains stop there so LoadError can show its message and
 * reset the live set. Values go into their targets as soon as each is read, so a flaw midway
 * leaves earlier fields changed; only the live set is then reset. The cross-mix tables alone never
 * fail a load.
 */
#include "profiles/profile_reader.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <memory>

#include "platform/log/diag_log.h"
#include "platform/product/product.h"

namespace kx::profiles {
namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// An empty ShowMessage is allowed, so the readers also run where no user is to be told.
void Show(const ShowMessage &show, const char *token)
{
    if (show)
        show(token);
}

// Logs which key broke the file; the user is only told that it did.
bool Flaw(const char *key)
{
    // Always returns false, so callers can write "return Flaw(key)" or "ok || Flaw(key)" and keep
    // the failure.
    KX_LOG("profile: \"%s\" is missing or malformed\n", key);
    return false;
}

const cJSON *Item(const cJSON *object, const char *key)
{
    return cJSON_GetObjectItemCaseSensitive(object, key);
}

// An absent key and a non-number both give null, so callers treat the two alike.
const cJSON *Number(const cJSON *object, const char *key)
{
    const cJSON *v = Item(object, key);
    return cJSON_IsNumber(v) ? v : nullptr;
}

// Integer fields take cJSON's integer view of the number.
bool ReadInt(const cJSON *object, const char *key, int32_t &out)
{
    const cJSON *v = Number(object, key);
    if (!v)
        return Flaw(key);
    out = v->valueint;
    return true;
}

bool ReadFloat(const cJSON *object, const char *key, float &out)
{
    const cJSON *v = Number(object, key);
    if (!v)
        return Flaw(key);
    // Narrowed from the double cJSON parsed, matching the writer, which widens float32 values.
    out = float(v->valuedouble);
    return true;
}

bool ReadByte(const cJSON *object, const char *key, uint8_t &out)
{
    const cJSON *v = Number(object, key);
    if (!v)
        return Flaw(key);
    // The cast keeps only the low eight bits of the integer view; for example, 257 reads as 1.
    out = uint8_t(v->valueint);
    return true;
}

// An array of exactly out.size() numbers, stored as they are read.
bool ReadInts(const cJSON *array, std::span<int32_t> out)
{
    // The length is checked before the loop, so it never writes past out. An array of the right
    // length with one non-number still fails, but only after the numbers before it were stored.
    if (!cJSON_IsArray(array) || size_t(cJSON_GetArraySize(array)) != out.size())
        return false;
    size_t i = 0;
    for (const cJSON *e = array->child; e; e = e->next, ++i) {
        if (!cJSON_IsNumber(e))
            return false;
        out[i] = e->valueint;
    }
    return true;
}

// An array of exactly `count` entries, each read by `row`.
template <typename Row>
bool ReadRows(const cJSON *array, size_t count, Row &&row)
{
    // The same exact-length rule for rows of any kind. Rows handed to `row` before a failing one
    // have already written into their targets.
    if (!cJSON_IsArray(array) || size_t(cJSON_GetArraySize(array)) != count)
        return false;
    size_t i = 0;
    for (const cJSON *e = array->child; e; e = e->next, ++i)
        if (!row(e, i))
            return false;
    return true;
}

// 9 sources x 8 outputs.
bool ReadPerSource(const cJSON *object, const char *key, PerSourceOutput &out)
{
    const bool ok = ReadRows(Item(object, key), kSourceCount,
                             [&](const cJSON *row, size_t s) { return ReadInts(row, out[s]); });
    // The "ok || Flaw(key)" form logs the table's key once, whichever row or entry broke it.
    return ok || Flaw(key);
}

// 9 sources x input rows 0..3 x 8 outputs; rows 4 and 5 stay.
bool ReadInputMixVolume(const cJSON *object, ParameterSet &set)
{
    const bool ok = ReadRows(Item(object, "inputMixVolume"), kSourceCount, [&](const cJSON *source, size_t s) {
        // Each source must hold exactly kUsedInputRows rows, each read straight into its place in
        // the set.
        return ReadRows(source, kUsedInputRows,
                        [&](const cJSON *row, size_t r) { return ReadInts(row, set.inputMixVolume[s][r]); });
    });
    return ok || Flaw("inputMixVolume");
}

// 9 sources x input rows 0..3.
bool ReadInMixPhase(const cJSON *object, ParameterSet &set)
{
    const bool ok = ReadRows(Item(object, "inMixPhase"), kSourceCount, [&](const cJSON *row, size_t s) {
        // first(kUsedInputRows) bounds the span, so each source's array must have exactly that
        // many numbers, and the phase entries after them keep their values.
        return ReadInts(row, std::span<int32_t>(set.inMixPhase[s]).first(kUsedInputRows));
    });
    return ok || Flaw("inMixPhase");
}

// A cross-mix table is optional: a missing or malformed one is skipped, the
// rows read before its flaw stay written.
void ReadCrossMixTable(const cJSON *object, const char *key, PerSourceOutput &out)
{
    const cJSON *table = Item(object, key);
    if (!cJSON_IsArray(table)) {
        KX_LOG("profile: no \"%s\"; the table is kept\n", key);
        return;
    }
    for (size_t s = 0; s < size_t(kSourceCount); ++s) {
        // Each row is read into a zeroed copy and stored only when whole, so a broken row leaves
        // that source's old row untouched.
        PerOutput row{};
        // Past the end of a short table cJSON_GetArrayItem gives null, which ReadInts rejects, so
        // the table stops there. The table's length is not checked, so entries past kSourceCount
        // are never looked at.
        if (!ReadInts(cJSON_GetArrayItem(table, int(s)), row)) {
            KX_LOG("profile: \"%s\" is malformed from source %zu on; the rest is kept\n", key, s);
            return;
        }
        out[s] = row;
    }
}

void ReadCrossMix(const cJSON *object, ParameterSet &set)
{
    ReadCrossMixTable(object, "csmViceSource", set.csmViceSource);
    ReadCrossMixTable(object, "csmViceCh", set.csmViceCh);
    ReadCrossMixTable(object, "csmViceGain", set.csmViceGain);
}

bool ReadOutputs(const cJSON *object, const char *key, PerOutput &out)
{
    // Unlike the cross-mix tables, these rows are required: a wrong one fails the load.
    return ReadInts(Item(object, key), out) || Flaw(key);
}

// "outputs" .. "lockMode", in the order every body lists them.
bool ReadRolesAndModes(const cJSON *object, ParameterSet &set)
{
    // The && chain stops at the first key that fails, leaving the fields after it unchanged.
    return ReadOutputs(object, "outputs", set.outputs) && ReadOutputs(object, "linkOutputs", set.linkOutputs) &&
           ReadOutputs(object, "showOutChEqualizer", set.showOutChEqualizer) &&
           ReadInt(object, "currOutChannel", set.currOutChannel) && ReadInt(object, "linkMode", set.linkMode) &&
           ReadInt(object, "lockMode", set.lockMode);
}

// The filter's bypass must be there but follows from the slope; the
// setters keep the filter's invariants whatever the file says.
bool ReadFilter(const cJSON *crossover, const char *key, CrossoverFilter &f)
{
    const cJSON *o = Item(crossover, key);
    if (!cJSON_IsObject(o))
        return Flaw(key);
    // Each setter is called as soon as its value is read, so a filter whose later key fails keeps
    // the earlier ones already applied. Bypass is read only to require the key; its value is
    // dropped.
    int32_t fs = 0, type = 0, slope = 0, bypass = 0;
    if (!ReadInt(o, "fs", fs))
        return false;
    f.SetFrequency(fs);
    if (!ReadInt(o, "type", type))
        return false;
    f.SetType(type);
    if (!ReadInt(o, "slope", slope))
        return false;
    f.SetSlope(slope);
    return ReadInt(o, "bypass", bypass);
}

bool ReadBand(const cJSON *o, EqBand &band)
{
    if (!cJSON_IsObject(o))
        return Flaw("eqArray");
    if (!ReadInt(o, "freq", band.freq) || !ReadFloat(o, "eqFactor", band.eqFactor) ||
        !ReadFloat(o, "eqGain", band.eqGain))
        return false;
    const cJSON *enable = Number(o, "enable");
    if (!enable)
        return Flaw("enable");
    // Testing valuedouble enables a band for any non-zero number, so 0.5 or -1 counts as enabled.
    band.enable = enable->valuedouble != 0.0 ? 1 : 0;
    return true;
}

bool ReadChannel(const cJSON *o, ParameterSet &set, int c)
{
    if (!cJSON_IsObject(o))
        return Flaw("channels");
    OutputChannel &ch = set.channels[size_t(c)];
    const cJSON *eqSize = Number(o, "eqSize");
    if (!eqSize)
        return Flaw("eqSize");
    // Checked before it is stored: a set never holds more bands in use than
    // its row has, even when the load stops here and the set is kept.
    if (eqSize->valueint < 0 || eqSize->valueint > kMaxBands) {
        KX_LOG("profile: channel %d has eqSize %d; a channel holds 0..%d bands\n", c, eqSize->valueint, kMaxBands);
        return false;
    }
    ch.eqSize = eqSize->valueint;
    if (!ReadFloat(o, "gain", ch.gain) || !ReadInt(o, "mute", ch.mute) || !ReadFloat(o, "delay", ch.delay) ||
        !ReadInt(o, "phase", ch.phase) || !ReadByte(o, "bypass", ch.bypass))
        return false;
    const cJSON *x = Item(o, "crossover");
    if (!cJSON_IsObject(x))
        return Flaw("crossover");
    if (!ReadInt(x, "bpType", ch.crossover.bpType) || !ReadFilter(x, "hp", ch.crossover.hp) ||
        !ReadFilter(x, "lp", ch.crossover.lp))
        return false;
    const cJSON *bands = Item(o, "eqArray");
    // eqSize was stored above, so an array of another length fails after the channel's scalar
    // fields and crossover were written. The exact match keeps the loop's index below eqSize.
    if (!cJSON_IsArray(bands) || cJSON_GetArraySize(bands) != ch.eqSize) {
        KX_LOG("profile: channel %d: \"eqArray\" is not an array of its %d bands\n", c, ch.eqSize);
        return false;
    }
    // row is indexed only below eqSize, which the range check above keeps within kMaxBands.
    std::span<EqBand> row = set.Bands(c);
    size_t i = 0;
    for (const cJSON *b = bands->child; b; b = b->next, ++i)
        if (!ReadBand(b, row[i]))
            return false;
    return true;
}

bool ReadChannels(const cJSON *object, ParameterSet &set)
{
    // All kOutputCount channels must be present. A flaw inside a channel logs its own key and then
    // "channels" as well.
    return ReadRows(Item(object, "channels"), kOutputCount,
                    [&](const cJSON *o, size_t c) { return ReadChannel(o, set, int(c)); }) ||
           Flaw("channels");
}

// "mainVolume" .. "mainVolumeMute", stored as integers.
bool ReadHead(const cJSON *root, ParameterSet &live)
{
    return ReadInt(root, "mainVolume", live.mainVolume) && ReadInt(root, "acc", live.acc) &&
           ReadInt(root, "subVolume", live.subVolume) && ReadInt(root, "mainVolumeMute", live.mainVolumeMute);
}

void ResetKeepingIdentity(ParameterSet &set)
{
    // Saved before Reset and restored after it, so these three fields come out of any failed load
    // with the values they had.
    const int32_t model = set.model, mainVersion = set.mainVersion, slaveVersion = set.slaveVersion;
    set.Reset();
    set.model = model;
    set.mainVersion = mainVersion;
    set.slaveVersion = slaveVersion;
}

bool LoadError(ParameterSet &live, const ShowMessage &show)
{
    KX_LOG("read profile file error! error\n");
    Show(show, kLoadError);
    KX_LOG("read profile file error! error1\n");
    ResetKeepingIdentity(live);
    return false;
}

enum class ModelCheck { Ours, Flawed, Other };

ModelCheck CheckModel(const cJSON *root)
{
    const cJSON *model = Number(root, "model");
    if (!model) {
        Flaw("model");
        return ModelCheck::Flawed;
    }
    if (model->valueint != kModelId) {
        KX_LOG("profile is for model %d, this panel serves %d\n", model->valueint, kModelId);
        return ModelCheck::Other;
    }
    return ModelCheck::Ours;
}

// Common to both readers: false (after its message and reset) unless the
// file is for our model.
bool ModelMatches(const cJSON *root, ParameterSet &live, const ShowMessage &show)
{
    // A missing or non-numeric "model" counts as a broken file, not a foreign one: it gets the
    // load-error message, while a readable other model gets the mismatch message. Both reset the
    // live set.
    switch (CheckModel(root)) {
    case ModelCheck::Ours:
        return true;
    case ModelCheck::Flawed:
        return LoadError(live, show);
    case ModelCheck::Other:
        break;
    }
    Show(show, kModelMismatch);
    KX_LOG("read profile file error! error1\n");
    ResetKeepingIdentity(live);
    return false;
}

JsonPtr Parse(std::string_view text)
{
    JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
    if (!root) {
        const char *at = cJSON_GetErrorPtr();
        // cJSON's error pointer is used only when it lies inside this text; otherwise offset is
        // the text's end and nothing is quoted. For a 100-byte text stopped at byte 90, shown is
        // min(24, 10) = 10 bytes.
        const bool inside = at && at >= text.data() && at <= text.data() + text.size();
        const size_t offset = inside ? size_t(at - text.data()) : text.size();
        const int shown = int(std::min<size_t>(24, text.size() - offset));
        KX_LOG("profile text does not parse: cJSON stopped at byte %zu of %zu (\"%.*s\")\n", offset, text.size(),
               shown, text.data() + offset);
    }
    return root;
}

bool ReadSceneNames(const cJSON *root, SceneNameSlots &names)
{
    return ReadRows(Item(root, "sceneName"), kSceneCount,
                    [&](const cJSON *name, size_t i) {
                        if (!cJSON_IsString(name))
                            return false;
                        // Names before a non-string entry stay replaced when a later one fails.
                        names[i] = DecodeSceneNameSlot(name->valuestring);
                        return true;
                    }) ||
           Flaw("sceneName");
}

bool ReadScene(const cJSON *o, const cJSON *root, ParameterSet &scene)
{
    if (!cJSON_IsObject(o))
        return Flaw("sceneArray");
    // A scene has no head or phase keys, so a scene set's inMixPhase and head fields keep their
    // values.
    if (!ReadPerSource(o, "inputs", scene.inputs) || !ReadInputMixVolume(o, scene))
        return false;
    // Every scene takes the cross-mix tables of the live set.
    ReadCrossMix(root, scene);
    return ReadRolesAndModes(o, scene) && ReadChannels(o, scene);
}

} // namespace

bool ReadSceneProfileText(std::string_view text, ParameterSet &target, const ShowMessage &show)
{
    const JsonPtr root = Parse(text);
    if (!root) {
        // A scene profile that does not parse gets the open-error message and no reset, just like
        // an unreadable file.
        Show(show, kOpenError);
        return false;
    }
    const cJSON *o = root.get();
    if (!ModelMatches(o, target, show))
        return false;
    // These calls fix only which flaw is found and logged first; keys are looked up by name, not
    // by position.
    if (!ReadHead(o, target) || !ReadPerSource(o, "inputs", target.inputs) || !ReadInputMixVolume(o, target))
        return LoadError(target, show);
    ReadCrossMix(o, target);
    if (!ReadRolesAndModes(o, target) || !ReadInMixPhase(o, target) || !ReadChannels(o, target))
        return LoadError(target, show);
    KX_LOG("read profile file ok\n");
    return true;
}

bool ReadWholeConfigText(std::string_view text, ParameterSet &live, std::span<ParameterSet, kSceneCount> scenes,
                         SceneNameSlots &names, const ShowMessage &show)
{
    const JsonPtr root = Parse(text);
    if (!root) {
        Show(show, kLoadError);
        return false;
    }
    const cJSON *o = root.get();
    if (!ModelMatches(o, live, show))
        return false;
    if (!ReadHead(o, live) || !ReadSceneNames(o, names))
        return LoadError(live, show);
    // The live set's body sits under "currentProfile", while the head, names and cross-mix tables
    // sit at the top level.
    const cJSON *current = Item(o, "currentProfile");
    if (!cJSON_IsObject(current)) {
        Flaw("currentProfile");
        return LoadError(live, show);
    }
    if (!ReadPerSource(current, "inputs", live.inputs))
        return LoadError(live, show);
    ReadCrossMix(o, live);
    if (!ReadRolesAndModes(current, live) || !ReadInputMixVolume(current, live) || !ReadInMixPhase(current, live) ||
        !ReadChannels(current, live))
        return LoadError(live, show);
    // Scenes are read in array order into scenes[0] onward. A broken scene fails the load, but
    // scenes read before it keep their new values; only the live set is reset.
    const bool scenesRead = ReadRows(Item(o, "sceneArray"), kSceneCount, [&](const cJSON *scene, size_t n) {
        return ReadScene(scene, o, scenes[n]);
    });
    if (!scenesRead) {
        Flaw("sceneArray");
        return LoadError(live, show);
    }
    KX_LOG("read profile file ok\n");
    return true;
}

} // namespace kx::profiles
