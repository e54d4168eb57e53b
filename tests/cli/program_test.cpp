// The real program, started as a child: a subcommand needs no display,
// prints JSON that parses, and refuses to run while the panel holds the
// amplifier.
#include "cli/exit_status.h"
#include "platform/qt/single_instance.h"
#include "sim/amplifier_state.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

namespace kx::cli {
namespace {

// Runs the built program (KX_PROGRAM) as a child process and keeps its exit code, stdout and
// stderr for the checks.
class Program : public ::testing::Test {
protected:
    // Settings, demo state and lock live in a folder of the test's own.
    int Run(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without a platform override or a display the child has no GUI to fall back on, so a
        // passing run shows that a subcommand needs none.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        // Both XDG folders point inside the temporary folder. StatePath is the demo file under
        // XDG_DATA_HOME.
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
        // This is the same path the refusal test hands to SingleInstance.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.start(QStringLiteral(KX_PROGRAM), args);
        // The wait is up to 60 s. A timeout is reported, but output is still collected so that the
        // later checks can print it.
        EXPECT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString();
        out = p.readAllStandardOutput().toStdString();
        err = p.readAllStandardError().toStdString();
        // A crash or kill returns -1 instead of an exit code.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    std::string StatePath() const { return home.filePath("data/kx-dsp-audio/demo-amplifier.json").toStdString(); }

    QTemporaryDir home;
    std::string out, err;
};

// trim100 650 on output 3 is read back as channels[3].gain -6.5, that is -650/100 dB, and the
// volume -17 as mainVolume.
TEST_F(Program, DumpsTheSimulatedAmplifierAsJsonWithoutADisplay)
{
    sim::AmplifierState st = sim::AmplifierState::Defaults();
    st.device.volume = -17;
    st.scenes[0].outputs[3].trim100 = 650;
    ASSERT_TRUE(QDir().mkpath(home.filePath("data/kx-dsp-audio")));
    std::string error;
    // The state file is written before the run, so the demo amplifier starts from these values.
    ASSERT_TRUE(st.SaveFile(StatePath(), error)) << error;

    ASSERT_EQ(Run({"--demo", "dump", "--json"}), Code(ExitStatus::Ok)) << err;
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> doc(cJSON_Parse(out.c_str()), cJSON_Delete);
    ASSERT_NE(doc, nullptr) << out;
    const cJSON *volume = cJSON_GetObjectItemCaseSensitive(doc.get(), "mainVolume");
    const cJSON *channel = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(doc.get(), "channels"), 3);
    const cJSON *gain = cJSON_GetObjectItemCaseSensitive(channel, "gain");
    ASSERT_TRUE(cJSON_IsNumber(volume) && cJSON_IsNumber(gain)) << out;
    EXPECT_EQ(volume->valueint, -17);
    EXPECT_EQ(gain->valuedouble, -6.5);
    // Progress goes to stderr, which keeps stdout as one JSON document that parses.
    EXPECT_NE(err.find("reading the amplifier: 100%"), std::string::npos) << err;
}

TEST_F(Program, RefusesWhileThePanelHoldsTheAmplifier)
{
    // Holds the instance lock as the panel would while it runs.
    SingleInstance panel(InstanceName(), home.path());
    ASSERT_TRUE(panel.Acquire());
    EXPECT_EQ(Run({"--demo", "recall", "2"}), Code(ExitStatus::PanelRunning));
    EXPECT_EQ(err, "kx-dsp-audio: the panel (or another command) holds the amplifier; close it first\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(StatePath())));  // the amplifier was never opened
}

TEST_F(Program, AWrongCommandLineIsAUsageError)
{
    EXPECT_EQ(Run({"--demo", "store", "11"}), Code(ExitStatus::Usage));
    // rfind with position 0 returning 0 means that err starts with this text. The usage text
    // follows it.
    EXPECT_EQ(err.rfind("kx-dsp-audio: store: \"11\" is no scene number from 1 to 10\nusage: ", 0), 0u) << err;
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace kx::cli
