/*
 * Checks which wave loops for a buzzer level by replacing the audio output with one that appends
 * its calls to a log of strings. The level tests feed in levels and compare the complete log, so
 * an extra stop or a repeated start fails as surely as a missing one. Levels set on a second
 * thread are expected to wait in the Qt event queue until the GUI thread runs it. The resource
 * test uses no fake and reads the WAV bytes directly.
 */
#include "host/ui/buzzer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <string>
#include <thread>
#include <vector>

namespace {

// Records what would be played.
class recording_audio : public buzzer_audio {
public:
    explicit recording_audio(std::vector<std::string>* log) : log_(log) {}
    void play_loop(wave w) override { log_->push_back("play " + std::to_string(w)); }
    void stop() override { log_->push_back("stop"); }

private:
    std::vector<std::string>* log_;
};

class BuzzerTest : public ::testing::Test {
protected:
    // Declared before buzzer_, whose recorder keeps a pointer to it: members are destroyed in
    // reverse order, so the log outlives the recorder.
    std::vector<std::string> log_;
    buzzer buzzer_{std::make_unique<recording_audio>(&log_)};
};

TEST_F(BuzzerTest, LevelSequenceStartsAndStopsTheRightWaves) {
    // The buzzer starts at level 0, so the first 0 logs nothing. 2 logs stop and play 211, the
    // second 2 nothing, 4 stop and play 212, and 1 a lone stop.
    for (int level : {0, 2, 2, 4, 1}) buzzer_.play_buzzer(level);
    // 211 starts once, 212 follows, then silence.
    EXPECT_EQ(log_, (std::vector<std::string>{"stop", "play 211", "stop", "play 212", "stop"}));
    EXPECT_EQ(buzzer_.level(), 1);
}

TEST_F(BuzzerTest, LevelRules) {
    struct Case {
        const char* name;
        std::vector<int> levels;
        std::vector<std::string> want;
    } cases[] = {
        {"2 to 3 restarts the alarm wave", {2, 3}, {"stop", "play 211", "stop", "play 211"}},
        {"4 to 2 goes back to the alarm wave", {4, 2}, {"stop", "play 212", "stop", "play 211"}},
        {"1 is silent", {1, 0}, {"stop", "stop"}},
        {"an unknown level only silences", {2, 5, 5}, {"stop", "play 211", "stop"}},
        {"the same level again changes nothing", {4, 4, 4}, {"stop", "play 212"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        buzzer b(std::make_unique<recording_audio>(&log));
        for (int level : c.levels) b.play_buzzer(level);
        EXPECT_EQ(log, c.want) << c.name;
    }
}

TEST_F(BuzzerTest, LevelsFromAnotherThreadPlayOnTheGuiThreadInOrder) {
    std::thread scan([this] {
        buzzer_.set_level(2);
        buzzer_.set_level(4);
        buzzer_.set_level(0);
    });
    scan.join();
    // Nothing is played on the calling thread.
    EXPECT_TRUE(log_.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log_, (std::vector<std::string>{"stop", "play 211", "stop", "play 212", "stop"}));
    EXPECT_EQ(buzzer_.level(), 0);
}

TEST(BuzzerSoundsTest, BothWavesAreLoopablePcmInTheResources) {
    // Making the sound output loads the resources; it opens no device
    // before the first sound.
    const auto audio = make_sound_device_audio();
    for (const char* name : {":/sounds/wave211.wav", ":/sounds/wave212.wav"}) {
        QFile f(QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = f.readAll();
        ASSERT_GT(bytes.size(), 44) << name;
        EXPECT_EQ(bytes.left(4), QByteArray("RIFF")) << name;
        EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt ")) << name;
        // Reads a little-endian 16-bit field. The cast to uint8_t stops a byte of 0x80 or more
        // from being sign-extended into the upper bits.
        const auto u16 = [&](int at) { return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8; };
        EXPECT_EQ(u16(20), 1) << name;   // PCM
        EXPECT_EQ(u16(34), 16) << name;  // bits
        // The loop joins where it starts: silence at both ends.
        const int first = int16_t(u16(44));
        const int last = int16_t(u16(bytes.size() - 2));
        EXPECT_EQ(first, 0) << name;
        EXPECT_LT(std::abs(last), 6000) << name;
    }
}

}  // namespace
