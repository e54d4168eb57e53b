/*
 * Builds the two profile documents as cJSON trees through one Builder and prints them unformatted.
 * Every number goes in as a raw item holding FormatJsonNumber's text, which the printer emits as
 * it stands. Builder records any failed allocation or insertion in its ok flag and keeps going,
 * and Print refuses the document when ok is false, so no document ever comes out with an item
 * missing. The order of calls in SceneProfileText and WholeConfigText sets the key order of each
 * format.
 */
#include "profiles/profile_writer.h"

#include <cjson/cJSON.h>

#include <memory>

#include "platform/log/diag_log.h"
#include "platform/product/product.h"
#include "profiles/json_number.h"

namespace kx::profiles {
namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Builds one document; any item cJSON cannot allocate marks the whole
// document failed instead of leaving a key out of the file.
class Builder {
public:
    // Cleared by Made, Add or Append on any failure and never set back, so one failure anywhere
    // fails the whole document.
    bool ok = true;

    // Numbers go in as the text cJSON would print for them (a tenth of its
    // cost); the document is otherwise cJSON's.
    cJSON *Int(int32_t v)
    {
        char text[kJsonNumberChars];
        // FormatJsonNumber terminates its text in `text`, so data() can be passed on as a C
        // string.
        return Made(cJSON_CreateRaw(FormatJsonNumber(v, text).data()));
    }
    // The model keeps reals as float32; the file carries their exact double value.
    cJSON *Real(float v)
    {
        char text[kJsonNumberChars];
        return Made(cJSON_CreateRaw(FormatJsonNumber(double(v), text).data()));
    }
    cJSON *Object() { return Made(cJSON_CreateObject()); }
    cJSON *Array() { return Made(cJSON_CreateArray()); }

    void Add(cJSON *object, const char *key, cJSON *item)
    {
        // An item that cannot be placed is deleted here, because nothing else owns it; once added,
        // it belongs to the parent and is freed with the tree. A null parent or child from an
        // earlier failed create also ends up here, so callers need not check each create.
        if (!object || !item || !cJSON_AddItemToObject(object, key, item)) {
            cJSON_Delete(item);
            ok = false;
        }
    }
    void Append(cJSON *array, cJSON *item)
    {
        if (!array || !item || !cJSON_AddItemToArray(array, item)) {
            cJSON_Delete(item);
            ok = false;
        }
    }

    // If Array() failed, the loop still runs: each Append deletes its number and ok stays false.
    cJSON *Ints(std::span<const int32_t> values)
    {
        cJSON *a = Array();
        for (int32_t v : values)
            Append(a, Int(v));
        return a;
    }
    // Per source, the first `rows` rows of a [source][row][output] table.
    template <typename Table>
    cJSON *Rows(const Table &table, size_t rows)
    {
        cJSON *a = Array();
        for (const auto &source : table) {
            cJSON *perSource = Array();
            // Only the first `rows` rows of each source go out; with kUsedInputRows this matches
            // the count the reader requires.
            for (size_t r = 0; r < rows; ++r)
                Append(perSource, Ints(source[r]));
            Append(a, perSource);
        }
        return a;
    }
    cJSON *PerSource(const PerSourceOutput &table)
    {
        cJSON *a = Array();
        for (const PerOutput &row : table)
            Append(a, Ints(row));
        return a;
    }
    cJSON *PhaseRows(const ParameterSet &set)
    {
        cJSON *a = Array();
        for (const auto &source : set.inMixPhase)
            Append(a, Ints(std::span<const int32_t>(source).first(kUsedInputRows)));
        return a;
    }

    cJSON *Filter(const CrossoverFilter &f)
    {
        cJSON *o = Object();
        Add(o, "fs", Int(f.fs()));
        Add(o, "type", Int(f.type()));
        Add(o, "slope", Int(f.slope()));
        // The bypass key is written even though the reader only checks that it is present.
        Add(o, "bypass", Int(f.bypass()));
        return o;
    }

    cJSON *Channel(const ParameterSet &set, int c)
    {
        const OutputChannel &ch = set.channels[size_t(c)];
        // Bands in use, eqSize held to the 31 a row stores, so the file
        // always reads back.
        const std::span<const EqBand> bands = set.BandsInUse(c);
        cJSON *o = Object();
        // eqSize is taken from the span's size, not from ch.eqSize, so it always equals the number
        // of bands appended to eqArray below, the exact match the reader demands.
        Add(o, "eqSize", Int(int32_t(bands.size())));
        Add(o, "gain", Real(ch.gain));
        Add(o, "mute", Int(ch.mute));
        Add(o, "delay", Real(ch.delay));
        Add(o, "phase", Int(ch.phase));
        Add(o, "bypass", Int(ch.bypass));
        cJSON *x = Object();
        Add(x, "bpType", Int(ch.crossover.bpType));
        Add(x, "hp", Filter(ch.crossover.hp));
        Add(x, "lp", Filter(ch.crossover.lp));
        Add(o, "crossover", x);
        cJSON *eq = Array();
        for (const EqBand &b : bands) {
            cJSON *band = Object();
            Add(band, "freq", Int(b.freq));
            Add(band, "eqFactor", Real(b.eqFactor));
            Add(band, "eqGain", Real(b.eqGain));
            Add(band, "enable", Int(b.enable));
            Append(eq, band);
        }
        Add(o, "eqArray", eq);
        return o;
    }

    void Channels(cJSON *o, const ParameterSet &set)
    {
        cJSON *a = Array();
        for (int c = 0; c < kOutputCount; ++c)
            Append(a, Channel(set, c));
        Add(o, "channels", a);
    }
    void Inputs(cJSON *o, const ParameterSet &set) { Add(o, "inputs", PerSource(set.inputs)); }
    void InputMixVolume(cJSON *o, const ParameterSet &set)
    {
        Add(o, "inputMixVolume", Rows(set.inputMixVolume, kUsedInputRows));
    }
    void InMixPhase(cJSON *o, const ParameterSet &set) { Add(o, "inMixPhase", PhaseRows(set)); }
    void CrossMix(cJSON *o, const ParameterSet &set)
    {
        Add(o, "csmViceSource", PerSource(set.csmViceSource));
        Add(o, "csmViceCh", PerSource(set.csmViceCh));
        Add(o, "csmViceGain", PerSource(set.csmViceGain));
    }
    // "outputs" .. "lockMode", in the order every body lists them.
    void RolesAndModes(cJSON *o, const ParameterSet &set)
    {
        Add(o, "outputs", Ints(set.outputs));
        Add(o, "linkOutputs", Ints(set.linkOutputs));
        Add(o, "showOutChEqualizer", Ints(set.showOutChEqualizer));
        Add(o, "currOutChannel", Int(set.currOutChannel));
        Add(o, "linkMode", Int(set.linkMode));
        Add(o, "lockMode", Int(set.lockMode));
    }
    // "model" .. "mainVolumeMute": once per file, from the live set.
    void Head(cJSON *o, const ParameterSet &live)
    {
        // The model comes from kModelId rather than live.model, so the file names the model the
        // reader checks; "model_name" is never read back.
        Add(o, "model", Int(kModelId));
        Add(o, "model_name", Made(cJSON_CreateString(kModelName)));
        Add(o, "mainVolume", Int(live.mainVolume));
        Add(o, "acc", Int(live.acc));
        Add(o, "subVolume", Int(live.subVolume));
        Add(o, "mainVolumeMute", Int(live.mainVolumeMute));
    }

private:
    cJSON *Made(cJSON *item)
    {
        if (!item)
            ok = false;
        return item;
    }
};

std::optional<std::string> Print(const JsonPtr &root, const Builder &b)
{
    // A null root from cJSON_CreateObject is caught here, since it was not made through the
    // Builder and ok does not cover it.
    if (!root || !b.ok) {
        KX_LOG("profile document could not be built: out of memory\n");
        return std::nullopt;
    }
    char *text = cJSON_PrintUnformatted(root.get());
    if (!text) {
        KX_LOG("profile document could not be printed: out of memory\n");
        return std::nullopt;
    }
    // The text is copied into a std::string so cJSON's buffer can be freed at once with
    // cJSON_free.
    std::string out(text);
    cJSON_free(text);
    return out;
}

} // namespace

std::optional<std::string> SceneProfileText(const ParameterSet &live)
{
    Builder b;
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON *o = root.get();
    // This call order (head, channels, inputs, mix volume, cross-mix, roles, phases) is the key
    // order of a scene profile.
    b.Head(o, live);
    b.Channels(o, live);
    b.Inputs(o, live);
    b.InputMixVolume(o, live);
    b.CrossMix(o, live);
    b.RolesAndModes(o, live);
    b.InMixPhase(o, live);
    return Print(root, b);
}

std::optional<std::string> WholeConfigText(const ParameterSet &live, std::span<const ParameterSet, kSceneCount> scenes,
                                           const SceneNameSlots &names)
{
    Builder b;
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON *o = root.get();
    b.Head(o, live);

    cJSON *nameArray = b.Array();
    for (const SceneNameSlot &slot : names)
        b.Append(nameArray, cJSON_CreateString(EncodeBase64(slot).c_str()));
    b.Add(o, "sceneName", nameArray);

    // The cross-mix tables go once, at the top; scenes take the live set's.
    b.CrossMix(o, live);

    // The live set's body goes under "currentProfile". The scene bodies after it carry no phases,
    // which matches what ReadScene reads.
    cJSON *current = b.Object();
    b.Channels(current, live);
    b.Inputs(current, live);
    b.InputMixVolume(current, live);
    b.InMixPhase(current, live);
    b.RolesAndModes(current, live);
    b.Add(o, "currentProfile", current);

    cJSON *sceneArray = b.Array();
    // Scenes are written in span order, so scenes[0] is the first entry of "sceneArray".
    for (const ParameterSet &scene : scenes) {
        cJSON *s = b.Object();
        b.Channels(s, scene);
        b.Inputs(s, scene);
        b.InputMixVolume(s, scene);
        b.RolesAndModes(s, scene);
        b.Append(sceneArray, s);
    }
    b.Add(o, "sceneArray", sceneArray);
    return Print(root, b);
}

} // namespace kx::profiles
