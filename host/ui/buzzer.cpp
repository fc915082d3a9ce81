/*
 * Turns sounder levels into a looping wave or silence. set_level posts each level to the buzzer's
 * own thread, where play_buzzer compares it with the last one and drives the audio output. level_
 * and audio_ have no lock, so play_buzzer and level() belong on that thread.
 */
#include "host/ui/buzzer.h"

#include <QtCore/QFile>
#include <QtCore/QMetaObject>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>

// Kept outside any namespace because Q_INIT_RESOURCE does not work inside one. One known file
// stands for the whole resource set: if it is found, the set is already registered.
static void load_pane_resources() {
    if (!QFile::exists(QStringLiteral(":/sounds/wave211.wav"))) Q_INIT_RESOURCE(pane_resources);
}

namespace {

// The two waves of the resources (host/ui/pane_resources.qrc), each an
// effect of its own so that switching does not reload a file.
class sound_device_audio : public buzzer_audio {
public:
    sound_device_audio() { load_pane_resources(); }
    void play_loop(wave w) override {
        // Does not silence the other wave; play_buzzer calls stop first.
        QSoundEffect& effect = w == wave_urgent ? urgent() : alarm();
        effect.play();
    }
    void stop() override {
        // An effect not yet played is null, and stopping does not create it.
        if (alarm_) alarm_->stop();
        if (urgent_) urgent_->stop();
    }

private:
    QSoundEffect& alarm() { return open(alarm_, "qrc:/sounds/wave211.wav"); }
    QSoundEffect& urgent() { return open(urgent_, "qrc:/sounds/wave212.wav"); }

    // Creates the effect at its first play, on the calling thread, and reuses it afterwards.
    static QSoundEffect& open(std::unique_ptr<QSoundEffect>& effect, const char* source) {
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl(QString::fromLatin1(source)));
            effect->setLoopCount(QSoundEffect::Infinite);
        }
        return *effect;
    }

    std::unique_ptr<QSoundEffect> alarm_;
    std::unique_ptr<QSoundEffect> urgent_;
};

}  // namespace

std::unique_ptr<buzzer_audio> make_sound_device_audio() { return std::make_unique<sound_device_audio>(); }

buzzer::buzzer(std::unique_ptr<buzzer_audio> audio, QObject* parent)
    : QObject(parent), audio_(audio ? std::move(audio) : make_sound_device_audio()) {}

// Levels still queued are dropped by Qt together with the object.
buzzer::~buzzer() {
    if (level_ > 1) audio_->stop();
}

void buzzer::set_level(int level) {
    // Queued even on the buzzer's own thread, so that levels keep their order.
    QMetaObject::invokeMethod(this, [this, level] { play_buzzer(level); }, Qt::QueuedConnection);
}

void buzzer::play_buzzer(int level) {
    // The waves are separate effects and would sound together without this stop, for example going
    // from 2 to 4. Going from 2 to 3 restarts the same wave.
    if (level != level_ && level > 1) audio_->stop();
    if (level == level_) return;
    level_ = level;
    switch (level) {
    case 0:
    case 1:
        audio_->stop();
        break;
    case 2:
    case 3:
        audio_->play_loop(buzzer_audio::wave_alarm);
        break;
    case 4:
        audio_->play_loop(buzzer_audio::wave_urgent);
        break;
    // A level above 4 ends in silence, since the stop at the top has already run.
    default:
        break;
    }
}
