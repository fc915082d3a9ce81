// File/Open and File/Save through the main window, with both threads
// running on a clock that stands still.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstring>
#include <vector>

#include "core/channel_ref.h"
#include "core/config_image.h"
#include "core/spi_flash.h"
#include "host/model/emulator_settings.h"
#include "host/model/settings_content.h"
#include "host/ui/main_frame.h"
#include "host/ui/regulator_view.h"
#include "host/ui/view.h"
#include "tests/support/test_clock_guard.h"
#include "tests/support/test_host.h"

namespace {

// One error box raised through the window's own prompts, as when a save fails. Errors from loading
// an image or a settings file arrive in g_testHost.messages instead, so the tests check the two
// lists separately.
struct Recorded {
    QString text;
    QString caption;
};

// The generators and plant objects as the settings document holds them.
settings_content SettingsNow() {
    settings_content content;
    g_emulatorSettings.write_inputs(content);
    g_emulatorSettings.plant().write_units(content);
    return content;
}

bool SameSettings(const settings_content& a, const settings_content& b) {
    if (a.inputs.size() != b.inputs.size() || a.units.size() != b.units.size()) return false;
    for (size_t i = 0; i < a.inputs.size(); ++i) {
        const input_element& x = a.inputs[i];
        const input_element& y = b.inputs[i];
        if (x.num != y.num || x.type != y.type || x.period != y.period || x.low != y.low || x.high != y.high) {
            return false;
        }
    }
    for (size_t i = 0; i < a.units.size(); ++i) {
        const unit_element& x = a.units[i];
        const unit_element& y = b.units[i];
        if (x.num != y.num || x.K_obp != y.K_obp || x.K_obm != y.K_obm || x.tau != y.tau || x.order != y.order ||
            x.K_nonlin != y.K_nonlin || x.sensivity != y.sensivity || x.gap != y.gap ||
            x.distortion != y.distortion || x.T != y.T) {
            return false;
        }
    }
    return true;
}

// Joins the bytes of the configuration blocks in layout order, so one vector comparison shows a
// change in any of them.
std::vector<uint8_t> ConfigurationNow() {
    std::vector<uint8_t> all;
    for (const ConfigBlockLayout& block : kConfigBlockLayout) {
        const uint8_t* data = GetConfigBlockData(block.block);
        all.insert(all.end(), data, data + block.Size());
    }
    return all;
}

// Runs a real main_frame whose dialogs are replaced by lambdas: chosen_ answers the file dialog,
// answer_ the yes/no question, and what would be shown is recorded. The window works on a
// temporary folder and a clock the test controls, so its threads stay blocked in a wait between
// steps.
class FileOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        frame_ = std::make_unique<main_frame>();
        frame_prompts& p = frame_->prompts();
        p.choose_image_file = [this](QWidget*) { return chosen_; };
        p.show_error = [this](QWidget*, const QString& text, const QString& caption) {
            errors_.push_back({text, caption});
        };
        p.ask_yes_no = [this](QWidget*, const QString& text, const QString&) {
            questions_.push_back(text);
            return answer_;
        };
        frame_->start_up();
        // The display thread begins two waits by the end of its first pass, a zero-length one and
        // one for the period. Four waits cover that for both threads, after which the startup
        // state is settled.
        ASSERT_TRUE(clock_.WaitForWaits(4));
        title_ = frame_->windowTitle();
    }
    // The window's threads stop before the clock goes.
    void TearDown() override { frame_.reset(); }

    QString Path(const QString& name) const { return QDir(folder_.path()).filePath(name); }
    // WriteOnly truncates an existing file, so the cases can reuse one name. The QFile closes on
    // return, which flushes the bytes before the window opens the path.
    QString WriteFile(const QString& name, const std::vector<uint8_t>& bytes) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return Path(name);
    }
    static std::vector<uint8_t> DemoImage() { return std::vector<uint8_t>(kDemoImage, kDemoImage + kDemoImageSize); }

    // File/Open of a path; the threads have had their first passes after it.
    void Open(const QString& path) {
        chosen_ = path;
        // Taken before the open because the restarted threads add their waits to it. Counted
        // afterwards, the target could be one that a standing clock never reaches.
        const uint64_t waits = clock_.WaitsBegun();
        frame_->on_file_open();
        if (frame_->emulated_device().is_emulation_running()) {
            ASSERT_TRUE(clock_.WaitForWaits(waits + 4));
        }
    }
    void ExpectRunning() {
        EXPECT_TRUE(frame_->emulated_device().is_emulation_running());
        EXPECT_TRUE(frame_->panel_view().is_display_thread_running());
        EXPECT_TRUE(frame_->command(32788)->isEnabled());
    }
    // Asks for the store on each call, since an open can replace the flash and an address kept
    // across it could be stale.
    static uint8_t* FlashPage0() { return g_dataFlash->GetStore() + kFlashStoreHeader; }

    TestClockGuard clock_;
    QTemporaryDir folder_;
    std::unique_ptr<main_frame> frame_;
    QString title_;
    QString chosen_;
    std::vector<Recorded> errors_;
    std::vector<QString> questions_;
    bool answer_ = false;
};

TEST_F(FileOpenTest, AGoodImageReplacesTheConfigurationWithAnEmptyFlashAndNamesTheWindow) {
    std::vector<uint8_t> image = DemoImage();
    // A tag of its own, so the new configuration shows.
    image[GetBlockLayout(ConfigBlock::InputConfigs).offset] = 'Q';
    const QString path = WriteFile("eepr01.dat", image);
    FlashPage0()[0] = 0xA5;

    Open(path);
    EXPECT_TRUE(g_testHost.messages.empty());
    EXPECT_EQ(GetConfigBlockData(ConfigBlock::InputConfigs)[0], 'Q');
    EXPECT_EQ(frame_->windowTitle(), QString::fromUtf8("Эмулятор ЗОРВИК-7.4М - ") + path);
    EXPECT_EQ(frame_->emulated_device().current_image_name(), QFile::encodeName(path).toStdString());
    // The settings file sits beside the image and takes its number: eepr01.dat goes with
    // emul01.dat.
    EXPECT_EQ(frame_->emulated_device().settings_file_name(), QFile::encodeName(Path("emul01.dat")).toStdString());
    ASSERT_NE(g_dataFlash->GetStore(), nullptr);
    EXPECT_EQ(FlashPage0()[0], 0);
    ExpectRunning();
    EXPECT_EQ(frame_->regulator_pane()->rowCount(), 8);
}

TEST_F(FileOpenTest, ABadImageIsReportedAndTheDeviceGoesOnAsItWas) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // none: no such file
        const char* message;
    };
    std::vector<uint8_t> wrongType = DemoImage();
    wrongType[kImageControllerTypeOffset] = 7;
    std::vector<uint8_t> wrongVersion = DemoImage();
    wrongVersion[kImageFirmwareVersionOffset] = 2;
    std::vector<uint8_t> shortFile = DemoImage();
    // Only the first half of the block area is kept, so the load has to fail although the
    // remaining bytes are those of a good image.
    shortFile.resize(kImageBlocksEnd / 2);
    const Case cases[] = {
        {"wrong type", wrongType, "Несовпадение типа контроллера"},
        {"wrong version", wrongVersion, "Неподдерживаемая версия контроллера, обратитесь в техподдержку"},
        {"short file", shortFile, "Ошибка при загрузке конфигурации"},
        {"missing file", {}, "Ошибка при загрузке конфигурации"},
    };
    const std::vector<uint8_t> configuration = ConfigurationNow();
    // Keeping the address as well as a marked byte tells a flash left in place from one rebuilt
    // with the same contents.
    uint8_t* store = g_dataFlash->GetStore();
    FlashPage0()[0] = 0xA5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's message, so the count of one below belongs to this case
        // alone.
        g_testHost.Reset();
        const QString path = c.bytes.empty() ? Path("eepr99.dat") : WriteFile("eepr02.dat", c.bytes);
        Open(path);
        ASSERT_EQ(g_testHost.messages.size(), 1u);
        EXPECT_EQ(g_testHost.messages[0].text, c.message);
        EXPECT_EQ(g_testHost.messages[0].caption, "Ошибка загрузки");
        EXPECT_EQ(ConfigurationNow(), configuration);
        EXPECT_EQ(frame_->windowTitle(), title_);
        EXPECT_EQ(frame_->emulated_device().current_image_name(), "eeprdemo.dat");
        // The archives keep their flash and its contents.
        EXPECT_EQ(g_dataFlash->GetStore(), store);
        EXPECT_EQ(FlashPage0()[0], 0xA5);
        ExpectRunning();
    }
}

TEST_F(FileOpenTest, CancellingTheDialogTouchesNothing) {
    uint8_t* store = g_dataFlash->GetStore();
    // With the clock standing still a blocked thread begins no new wait, so an unchanged count
    // shows that neither thread was stopped and started.
    const uint64_t waits = clock_.WaitsBegun();
    chosen_.clear();
    frame_->on_file_open();
    EXPECT_EQ(clock_.WaitsBegun(), waits);  // no thread was restarted
    EXPECT_EQ(g_dataFlash->GetStore(), store);
    EXPECT_EQ(frame_->windowTitle(), title_);
    EXPECT_TRUE(g_testHost.messages.empty());
    ExpectRunning();
}

TEST_F(FileOpenTest, SavedSettingsComeBackOnTheNextOpen) {
    const QString path = WriteFile("eepr01.dat", DemoImage());
    Open(path);
    // No emul01.dat yet: the built-in document.
    ASSERT_FALSE(g_emulatorSettings.generators().empty());
    const CChannelRef channel = g_emulatorSettings.generators().front().channel;
    {
        // Both threads are running and the firmware takes this same lock, so the settings are
        // changed while it is held.
        std::lock_guard<std::recursive_mutex> lock(controller_lock);
        g_emulatorSettings.set_type(channel, 2);
        g_emulatorSettings.set_period(channel, 7.5f);
        g_emulatorSettings.set_high(channel, 42.25f);
        const std::vector<int> T{1500, 2500, 3500};
        g_emulatorSettings.plant().object(3).set(1.25, 1.25, 2000, T, 3, 0, 512, 2, 1.5);
        g_emulatorSettings.plant().set_target(3, CChannelRef(1, 1));
    }
    const settings_content saved = SettingsNow();
    frame_->on_file_save();
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(QFile::exists(Path("emul01.dat")));

    {
        std::lock_guard<std::recursive_mutex> lock(controller_lock);
        // Spoils two of the saved values in memory. Without this the comparison after Open would
        // pass even if the file were never read.
        g_emulatorSettings.set_period(channel, 1.0f);
        g_emulatorSettings.plant().set_target(3, kNoChannel);
    }
    Open(path);
    EXPECT_TRUE(g_testHost.messages.empty());
    EXPECT_TRUE(SameSettings(SettingsNow(), saved));
    // Read straight from the live objects: a field that SettingsNow failed to write would be
    // absent from both snapshots and still compare equal.
    EXPECT_EQ(g_emulatorSettings.find_generator(channel).type, 2u);
    EXPECT_EQ(g_emulatorSettings.plant().target(3), CChannelRef(1, 1));
}

TEST_F(FileOpenTest, ADamagedSettingsFileIsReplacedOnlyWhenThePersonAgrees) {
    const QString image = WriteFile("eepr01.dat", DemoImage());
    const std::vector<uint8_t> garbage = {'<', 'n', 'o', 't', ' ', 'x', 'm', 'l'};
    WriteFile("emul01.dat", garbage);
    Open(image);
    // The damaged document is reported; the defaults are in force.
    ASSERT_EQ(g_testHost.messages.size(), 1u);
    EXPECT_EQ(g_testHost.messages[0].caption, "Ошибка");

    answer_ = false;
    frame_->on_file_save();
    EXPECT_EQ(questions_.size(), 1u);
    QFile file(Path("emul01.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<not xml"));
    file.close();

    // Agreeing lets the save overwrite the damaged file; the reopen without a message shows that
    // the new document can be read.
    answer_ = true;
    frame_->on_file_save();
    EXPECT_EQ(questions_.size(), 2u);
    EXPECT_TRUE(errors_.empty());
    g_testHost.Reset();
    Open(image);
    EXPECT_TRUE(g_testHost.messages.empty());
}

TEST_F(FileOpenTest, ASaveThatFailsSaysSo) {
    const QString image = WriteFile("eepr01.dat", DemoImage());
    // The image is opened before the folder is made, since loading looks for emul01.dat too and
    // would meet it.
    Open(image);
    // A folder where the file should go.
    ASSERT_TRUE(QDir(folder_.path()).mkdir("emul01.dat"));
    frame_->on_file_save();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].caption, QString::fromUtf8("Ошибка"));
    EXPECT_FALSE(errors_[0].text.isEmpty());
}

}  // namespace
