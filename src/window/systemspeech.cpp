// The desktop's text-to-speech on Linux: speech-dispatcher, through its own
// client library. Not Qt TextToSpeech's plugin, which stops and pauses every
// client's speech (a screen reader's too), speaks at the priority a screen
// reader uses, and under a Chinese locale finds no voice at all (espeak-ng's
// Mandarin is "cmn", which QLocale cannot name, and the plugin insists on a
// voice for the system locale).
#include "systemspeech.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QThread>

#include <cstdlib>

#include <libspeechd.h>

namespace velmora {

namespace {

// Below a screen reader's "message": its answer to a key cancels the
// sentence being read (said again once it has finished), and a sentence
// asked for while it speaks waits for it.
constexpr SPDPriority ReadingPriority = SPD_TEXT;
// A sentence cancelled by others this many times running is given up, so two
// readers at the same priority do not cancel each other for ever.
constexpr int MaxRetries = 3;

} // namespace

// Owns the speech-dispatcher connection in the engine's thread; every call
// reaches it queued, and so do the connection's reports, which come from the
// client library's own thread.
class SpeechHost : public QObject
{
    Q_OBJECT

public:
    ~SpeechHost() override
    {
        {
            QMutexLocker lock(&s_mutex);
            s_hosts.removeAll(this);
        }
        if (m_spd) {
            if (m_said > 0)
                spd_cancel(m_spd);
            spd_close(m_spd);
        }
    }

    void open()
    {
        char *error = nullptr;
        // The library's default address ($SPEECHD_ADDRESS or the user's
        // socket), starting the server if it is not running.
        m_spd = spd_open2("velmora", "read-aloud", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        if (!m_spd) {
            emit unavailable(error ? QString::fromUtf8(error) : tr("speech-dispatcher cannot be reached"));
            std::free(error);
            return;
        }
        std::free(error);
        {
            QMutexLocker lock(&s_mutex);
            s_hosts.append(this);
        }
        m_spd->callback_begin = &SpeechHost::report;
        m_spd->callback_end = &SpeechHost::report;
        m_spd->callback_cancel = &SpeechHost::report;
        spd_set_notification_on(m_spd, SPD_BEGIN);
        spd_set_notification_on(m_spd, SPD_END);
        spd_set_notification_on(m_spd, SPD_CANCEL);
        // The text is given as it should be heard; marks are not to be named.
        spd_set_punctuation(m_spd, SPD_PUNCT_NONE);

        QList<SpeechVoice> voices;
        char **modules = spd_list_modules(m_spd);
        for (char **module = modules; module && *module; ++module) {
            if (qstrcmp(*module, "dummy") == 0 || spd_set_output_module(m_spd, *module) != 0)
                continue;
            SPDVoice **list = spd_list_synthesis_voices(m_spd);
            for (SPDVoice **v = list; v && *v; ++v) {
                const QString language = QString::fromUtf8((*v)->language);
                if (!isMandarinLanguage(language))
                    continue;
                const QString name = QString::fromUtf8((*v)->name);
                if (m_modules.contains(name))
                    continue;
                m_modules.insert(name, QString::fromUtf8(*module));
                voices.append({name, mandarinLocale(language)});
            }
            free_spd_voices(list);
        }
        free_spd_modules(modules);
        emit connected(voices);
    }

    void setVoice(const QString &name)
    {
        if (!m_spd || !m_modules.contains(name))
            return;
        spd_set_output_module(m_spd, m_modules.value(name).toUtf8().constData());
        spd_set_synthesis_voice(m_spd, name.toUtf8().constData());
    }
    void setRate(double rate)
    {
        if (m_spd)
            spd_set_voice_rate(m_spd, int(rate * 100));
    }
    void say(const QString &text)
    {
        if (!m_spd)
            return;
        m_text = text;
        m_retries = 0;
        sayAgain();
    }
    void pause()
    {
        if (m_spd)
            spd_pause(m_spd); // this client's speech only
    }
    void resume()
    {
        if (m_spd)
            spd_resume(m_spd);
    }
    void stop()
    {
        if (!m_spd)
            return;
        // This client's speech only: never another's, a screen reader's least of all.
        spd_cancel(m_spd);
        if (m_said > 0)
            m_cancelled = m_said;
        m_said = 0;
        m_text.clear();
    }

signals:
    void connected(const QList<velmora::SpeechVoice> &voices);
    void unavailable(const QString &error);
    void stateChanged(int state); // a SpeechEngine::State
    void failed(const QString &error);

private:
    void sayAgain()
    {
        const int id = spd_say(m_spd, ReadingPriority, m_text.toUtf8().constData());
        if (id < 0) {
            m_said = 0;
            emit failed(tr("speech-dispatcher did not take the text"));
            return;
        }
        m_said = id;
    }

    // In the client library's thread.
    static void report(size_t msgId, size_t, SPDNotificationType type)
    {
        QMutexLocker lock(&s_mutex);
        for (SpeechHost *host : std::as_const(s_hosts))
            QMetaObject::invokeMethod(host, [host, msgId, type] { host->reported(int(msgId), type); },
                                      Qt::QueuedConnection);
    }

    void reported(int id, SPDNotificationType type)
    {
        // Reports about a message cut off by stop() end it as far as the reader
        // is concerned; those about other messages (older ones, or another
        // client's) are none of this engine's business.
        if (id == m_cancelled && m_said == 0) {
            if (type == SPD_EVENT_END || type == SPD_EVENT_CANCEL) {
                m_cancelled = 0;
                emit stateChanged(int(State::Ready));
            }
            return;
        }
        if (id != m_said)
            return;
        switch (type) {
        case SPD_EVENT_BEGIN:
            return emit stateChanged(int(State::Speaking));
        case SPD_EVENT_END:
            m_said = 0;
            return emit stateChanged(int(State::Ready));
        case SPD_EVENT_CANCEL:
            // Not asked for here: speech of a higher priority (a screen
            // reader's) took over. The sentence is said again after it.
            if (++m_retries <= MaxRetries)
                return sayAgain();
            m_said = 0;
            return emit stateChanged(int(State::Ready));
        default:
            return;
        }
    }

    using State = SpeechEngine::State;

    static inline QMutex s_mutex;
    static inline QList<SpeechHost *> s_hosts;

    SPDConnection *m_spd = nullptr;
    QHash<QString, QString> m_modules; // voice name to its output module
    QString m_text;
    int m_said = 0;      // the message being said
    int m_cancelled = 0; // the one stop() cut off, until it is reported ended
    int m_retries = 0;
};

SystemSpeechEngine::SystemSpeechEngine(QObject *parent) : SpeechEngine(parent)
{
    qRegisterMetaType<QList<SpeechVoice>>();
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("speech"));
    m_host = new SpeechHost;
    m_host->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_host, &QObject::deleteLater);
    connect(m_host, &SpeechHost::connected, this, [this](const QList<SpeechVoice> &voices) {
        m_voices = voices;
        // speech-dispatcher 0.11.4 (Debian 12) never reports a pause of
        // espeak-ng's speech and says nothing more afterwards, cancel included
        // (brailcom/speechd#813, fixed in 0.11.5): a pause stops the sentence.
        m_canPause = false;
        setState(State::Ready);
    });
    connect(m_host, &SpeechHost::unavailable, this, [this](const QString &error) { setState(State::Unavailable, error); });
    connect(m_host, &SpeechHost::failed, this, [this](const QString &error) {
        if (m_state != State::Connecting && m_state != State::Unavailable)
            setState(State::Failed, error);
    });
    connect(m_host, &SpeechHost::stateChanged, this, [this](int s) {
        if (m_state != State::Connecting && m_state != State::Unavailable)
            setState(State(s));
    });
    m_thread->start();
    QMetaObject::invokeMethod(m_host, &SpeechHost::open, Qt::QueuedConnection);
}

SystemSpeechEngine::~SystemSpeechEngine()
{
    stop();
    m_thread->quit();
    // A host still connecting cannot be interrupted; past a short wait the
    // thread finishes on its own rather than holding up the program's exit.
    if (!m_thread->wait(3000)) {
        m_thread->setParent(nullptr);
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
}

void SystemSpeechEngine::setState(State state, const QString &error)
{
    m_error = error;
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void SystemSpeechEngine::setVoice(const QString &name)
{
    QMetaObject::invokeMethod(m_host, [host = m_host, name] { host->setVoice(name); }, Qt::QueuedConnection);
}

void SystemSpeechEngine::setRate(double rate)
{
    QMetaObject::invokeMethod(m_host, [host = m_host, rate] { host->setRate(rate); }, Qt::QueuedConnection);
}

void SystemSpeechEngine::say(const QString &text)
{
    QMetaObject::invokeMethod(m_host, [host = m_host, text] { host->say(text); }, Qt::QueuedConnection);
}

void SystemSpeechEngine::pause()
{
    QMetaObject::invokeMethod(m_host, [host = m_host] { host->pause(); }, Qt::QueuedConnection);
}

void SystemSpeechEngine::resume()
{
    QMetaObject::invokeMethod(m_host, [host = m_host] { host->resume(); }, Qt::QueuedConnection);
}

void SystemSpeechEngine::stop()
{
    QMetaObject::invokeMethod(m_host, [host = m_host] { host->stop(); }, Qt::QueuedConnection);
}

} // namespace velmora

#include "systemspeech.moc"
