// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The desktop's text-to-speech on Linux: speech-dispatcher, through its own
// client library. Not Qt TextToSpeech's plugin, which stops and pauses every
// client's speech (a screen reader's too), speaks at the priority a screen
// reader uses, and under a Chinese locale finds no voice at all (espeak-ng's
// Mandarin is "cmn", which QLocale cannot name, and the plugin insists on a
// voice for the system locale).
#include "systemspeech.h"

#include "application.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <memory>

#include <pthread.h>
#include <sys/socket.h>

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

// Connecting can be cut short from any thread: the connection's socket is
// shut, so the reply being waited for ends at once as a broken connection,
// and nothing more is asked. Only while connecting: a connected engine being
// let go still has its own speech to cancel.
class Interruption
{
public:
    bool requested()
    {
        QMutexLocker lock(&m_mutex);
        return m_requested;
    }

    void request()
    {
        QMutexLocker lock(&m_mutex);
        m_requested = true;
        if (m_socket >= 0)
            cut(m_socket);
    }

    // From the speech thread once the connection is open; at once cut if asked already.
    void connecting(int socket)
    {
        QMutexLocker lock(&m_mutex);
        if (m_requested)
            cut(socket);
        else
            m_socket = socket;
    }

    // True when connecting finished without being cut.
    bool connected()
    {
        QMutexLocker lock(&m_mutex);
        m_socket = -1;
        return !m_requested;
    }

    bool wasCut()
    {
        QMutexLocker lock(&m_mutex);
        return m_cut;
    }

private:
    void cut(int socket)
    {
        ::shutdown(socket, SHUT_RDWR);
        m_socket = -1;
        m_cut = true;
    }

    QMutex m_mutex;
    bool m_requested = false;
    int m_socket = -1;
    bool m_cut = false;
};

// Owns the speech-dispatcher connection in the engine's thread; every call
// reaches it queued, and so do the connection's reports, which come from the
// client library's own thread.
class SpeechHost : public QObject
{
    Q_OBJECT

public:
    explicit SpeechHost(std::shared_ptr<Interruption> interruption) : m_interruption(std::move(interruption))
    {
    }

    // In the speech thread, as it finishes: the connection is closed by the
    // thread that opened it.
    ~SpeechHost() override
    {
        {
            QMutexLocker lock(&s_mutex);
            s_hosts.removeAll(this);
        }
        if (!m_spd)
            return;
        if (m_interruption->wasCut()) {
            // The library's own thread closes a broken connection's socket as
            // it notices (at once); spd_close would close that number again,
            // by then perhaps another file's.
            QDeadlineTimer noticed(1000);
            while (__atomic_load_n(&m_spd->stream, __ATOMIC_ACQUIRE) && !noticed.hasExpired())
                QThread::msleep(1);
            if (!__atomic_load_n(&m_spd->stream, __ATOMIC_ACQUIRE))
                m_spd->socket = -1;
        } else if (m_said > 0) {
            spd_cancel(m_spd);
        }
        spd_close(m_spd);
    }

    void open()
    {
        // A connection cut short fails its writes: an error, not a signal
        // that ends the program. The library's own thread, started from this
        // one, blocks it as well.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        if (m_interruption->requested())
            return;
        char *error = nullptr;
        // The library's default address ($SPEECHD_ADDRESS or the user's
        // socket), starting the server if it is not running. Not to be cut
        // short until it returns, which a server does at once.
        m_spd = spd_open2("velmora", "read-aloud", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        if (!m_spd) {
            emit unavailable(error ? QString::fromUtf8(error) : tr("speech-dispatcher cannot be reached"));
            std::free(error);
            return;
        }
        std::free(error);
        m_interruption->connecting(m_spd->socket);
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
        char **modules = m_interruption->requested() ? nullptr : spd_list_modules(m_spd);
        for (char **module = modules; module && *module && !m_interruption->requested(); ++module) {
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
        // Cut short: nobody is waiting for the voices any more.
        if (m_interruption->connected())
            emit connected(voices);
    }

    // The engine is gone: this client's speech ends, then the thread.
    void retire()
    {
        stop();
        QThread::currentThread()->quit();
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
            QMetaObject::invokeMethod(
                host, [host, msgId, type] { host->reported(int(msgId), type); }, Qt::QueuedConnection);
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

    const std::shared_ptr<Interruption> m_interruption;
    SPDConnection *m_spd = nullptr;
    QHash<QString, QString> m_modules; // voice name to its output module
    QString m_text;
    int m_said = 0; // the message being said
    int m_cancelled = 0; // the one stop() cut off, until it is reported ended
    int m_retries = 0;
};

namespace {

// Nothing reaches a host whose thread has ended (at quitting).
template <class Call> void post(const QPointer<SpeechHost> &host, Call call)
{
    if (SpeechHost *h = host.data())
        QMetaObject::invokeMethod(
            h, [h, call] { call(h); }, Qt::QueuedConnection);
}

} // namespace

SystemSpeechEngine::SystemSpeechEngine(QObject *parent) : SpeechEngine(parent)
{
    qRegisterMetaType<QList<SpeechVoice>>();
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("speech"));
    const auto interruption = std::make_shared<Interruption>();
    m_host = new SpeechHost(interruption);
    m_host->moveToThread(thread);
    connect(
        thread, &QThread::finished, m_host, [host = m_host.data()] { delete host; }, Qt::DirectConnection);
    Application::ownThread(thread, [interruption] { interruption->request(); });
    connect(m_host, &SpeechHost::connected, this, [this](const QList<SpeechVoice> &voices) {
        m_voices = voices;
        // speech-dispatcher 0.11.4 (Debian 12) never reports a pause of
        // espeak-ng's speech and says nothing more afterwards, cancel included
        // (brailcom/speechd#813, fixed in 0.11.5): a pause stops the sentence.
        m_canPause = false;
        setState(State::Ready);
    });
    connect(m_host, &SpeechHost::unavailable, this,
            [this](const QString &error) { setState(State::Unavailable, error); });
    connect(m_host, &SpeechHost::failed, this, [this](const QString &error) {
        if (state() != State::Connecting && state() != State::Unavailable)
            setState(State::Failed, error);
    });
    connect(m_host, &SpeechHost::stateChanged, this, [this](int s) {
        if (state() != State::Connecting && state() != State::Unavailable)
            setState(State(s));
    });
    thread->start();
    QMetaObject::invokeMethod(m_host, &SpeechHost::open, Qt::QueuedConnection);
    m_interruption = interruption;
}

// Never waits: a connection still being made is cut short, and the thread
// ends by itself once the host has cancelled this engine's speech.
SystemSpeechEngine::~SystemSpeechEngine()
{
    m_interruption->request();
    // Before the host can go: afterwards its thread deletes it, and this
    // engine's own end must not be reading its connections meanwhile.
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr);
    post(m_host, [](SpeechHost *host) { host->retire(); });
}

void SystemSpeechEngine::setVoice(const QString &name)
{
    post(m_host, [name](SpeechHost *host) { host->setVoice(name); });
}

void SystemSpeechEngine::setRate(double rate)
{
    post(m_host, [rate](SpeechHost *host) { host->setRate(rate); });
}

void SystemSpeechEngine::say(const QString &text)
{
    post(m_host, [text](SpeechHost *host) { host->say(text); });
}

void SystemSpeechEngine::pause()
{
    post(m_host, [](SpeechHost *host) { host->pause(); });
}

void SystemSpeechEngine::resume()
{
    post(m_host, [](SpeechHost *host) { host->resume(); });
}

void SystemSpeechEngine::stop()
{
    post(m_host, [](SpeechHost *host) { host->stop(); });
}

} // namespace velmora

#include "systemspeech.moc"
