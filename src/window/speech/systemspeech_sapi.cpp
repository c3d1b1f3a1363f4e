// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows' own text-to-speech, SAPI 5, through its COM voice object: the
// Chinese voices among the installed speech tokens, one sentence spoken at a
// time without waiting, and the voice's events brought to the GUI thread.

#include "systemspeech.h"

#include <QHash>
#include <QMetaObject>
#include <QTimer>

#include <windows.h>

#include <sapi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace velmora {

namespace {

constexpr ULONGLONG eventBit(SPEVENTENUM e)
{
    return 1ULL << e;
}

// SAPI checks that its two reserved bits are set in every interest mask.
constexpr ULONGLONG Interest = eventBit(SPEI_START_INPUT_STREAM) | eventBit(SPEI_END_INPUT_STREAM)
    | eventBit(SPEI_SENTENCE_BOUNDARY) | eventBit(SPEI_RESERVED1) | eventBit(SPEI_RESERVED2);

QString hresult(const char *call, HRESULT hr)
{
    return QStringLiteral("%1: 0x%2").arg(QLatin1String(call)).arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

QString takeString(LPWSTR text)
{
    const QString s = text ? QString::fromWCharArray(text) : QString();
    CoTaskMemFree(text);
    return s;
}

// A token's Language attribute holds hexadecimal LCIDs ("804", "804;409").
// Mandarin as SAPI voices carry it: 804 (PRC), 404 (Taiwan) and C04 (Hong
// Kong, whose voices read Traditional text).
QLocale chineseLocale(const QString &languages)
{
    for (const QString &code : languages.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        switch (code.trimmed().toUInt(&ok, 16)) {
        case 0x804:
            return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
        case 0x404:
            return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
        case 0xC04:
            return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong);
        default:
            break;
        }
    }
    return QLocale::c();
}

// Told by SAPI, from whichever thread it speaks on, that events are waiting;
// it only asks the host to fetch them on the GUI thread.
class EventSink final : public ISpNotifySink
{
public:
    explicit EventSink(QObject *host) : m_host(host) { }

    void detach()
    {
        std::lock_guard lock(m_lock);
        m_host = nullptr;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == __uuidof(ISpNotifySink)) {
            *out = static_cast<ISpNotifySink *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Notify() override
    {
        std::lock_guard lock(m_lock);
        if (m_host)
            QMetaObject::invokeMethod(m_host, "fetchEvents", Qt::QueuedConnection);
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
    std::mutex m_lock;
    QObject *m_host;
};

} // namespace

// The voice object and the tokens of the voices offered, on the GUI thread.
class SpeechHost : public QObject
{
    Q_OBJECT

public:
    ~SpeechHost() override
    {
        if (m_sink)
            m_sink->detach();
        if (m_voice) {
            m_voice->SetNotifySink(nullptr);
            m_voice->Release();
        }
        if (m_sink)
            m_sink->Release();
        for (ISpObjectToken *token : std::as_const(m_tokens))
            token->Release();
        if (m_comStarted)
            CoUninitialize();
    }

    // Whether the voice can be steered and tells its events; the voices on offer.
    bool open(QString *error, QList<SpeechVoice> *voices)
    {
        // Qt's Windows platform has already made the GUI thread an apartment;
        // elsewhere (the offscreen platform) this does.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_comStarted = SUCCEEDED(com);
        HRESULT hr = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                      reinterpret_cast<void **>(&m_voice));
        if (FAILED(hr)) {
            m_voice = nullptr;
            *error = hresult("CoCreateInstance(SpVoice)", hr);
            return false;
        }
        // A voice that keeps its events to itself cannot be followed
        // sentence by sentence (Wine's is one).
        m_sink = new EventSink(this);
        if (FAILED(hr = m_voice->SetNotifySink(m_sink))) {
            *error = hresult("ISpVoice::SetNotifySink", hr);
            return false;
        }
        if (FAILED(hr = m_voice->SetInterest(Interest, Interest))) {
            *error = hresult("ISpVoice::SetInterest", hr);
            return false;
        }
        // The desktop voices, and those Windows 10 and 11 add under Settings.
        for (const wchar_t *category :
             {SPCAT_VOICES, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech_OneCore\\Voices"})
            addVoices(category, voices);
        return true;
    }

    bool setVoice(const QString &name)
    {
        ISpObjectToken *token = m_tokens.value(name);
        return token && SUCCEEDED(m_voice->SetVoice(token));
    }

    HRESULT setRate(double rate)
    {
        return m_voice->SetRate(std::clamp(long(std::lround(rate * 10)), -10L, 10L));
    }

    HRESULT say(const QString &text)
    {
        ULONG stream = 0;
        const std::wstring w = text.toStdWString();
        const HRESULT hr = m_voice->Speak(w.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, &stream);
        m_stream = SUCCEEDED(hr) ? stream : 0;
        return hr;
    }

    HRESULT pause()
    {
        if (m_paused)
            return S_OK; // SAPI counts pauses: one resume must undo it
        const HRESULT hr = m_voice->Pause();
        m_paused = SUCCEEDED(hr);
        return hr;
    }

    HRESULT resume()
    {
        if (!m_paused)
            return S_OK;
        m_paused = false;
        return m_voice->Resume();
    }

    // Purges what is queued and cuts the current sentence off; its events,
    // if any still come, are not this reading's.
    HRESULT stop()
    {
        m_stream = 0;
        const HRESULT hr = m_voice->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
        if (m_paused)
            resume(); // a paused voice would keep the next sentence waiting
        return hr;
    }

signals:
    void started();
    void ended();

private slots:
    void fetchEvents()
    {
        SPEVENT events[16];
        ULONG fetched = 0;
        do {
            if (FAILED(m_voice->GetEvents(ULONG(std::size(events)), events, &fetched)))
                return;
            for (ULONG i = 0; i < fetched; ++i) {
                const SPEVENT &e = events[i];
                // No event here carries data to free; only the current sentence's count.
                if (m_stream == 0 || e.ulStreamNum != m_stream)
                    continue;
                if (e.eEventId == SPEI_START_INPUT_STREAM || e.eEventId == SPEI_SENTENCE_BOUNDARY)
                    emit started();
                else if (e.eEventId == SPEI_END_INPUT_STREAM)
                    emit ended();
            }
        } while (fetched == std::size(events));
    }

private:
    void addVoices(const wchar_t *categoryId, QList<SpeechVoice> *voices)
    {
        ISpObjectTokenCategory *category = nullptr;
        if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                    IID_ISpObjectTokenCategory, reinterpret_cast<void **>(&category))))
            return;
        IEnumSpObjectTokens *tokens = nullptr;
        if (SUCCEEDED(category->SetId(categoryId, FALSE))
            && SUCCEEDED(category->EnumTokens(nullptr, nullptr, &tokens))) {
            ISpObjectToken *token = nullptr;
            while (tokens->Next(1, &token, nullptr) == S_OK) {
                if (!addVoice(token, voices))
                    token->Release();
            }
            tokens->Release();
        }
        category->Release();
    }

    bool addVoice(ISpObjectToken *token, QList<SpeechVoice> *voices)
    {
        QString name, language;
        LPWSTR text = nullptr;
        ISpDataKey *attributes = nullptr;
        if (SUCCEEDED(token->OpenKey(L"Attributes", &attributes))) {
            if (SUCCEEDED(attributes->GetStringValue(L"Language", &text)))
                language = takeString(text);
            if (SUCCEEDED(attributes->GetStringValue(L"Name", &text)))
                name = takeString(text);
            attributes->Release();
        }
        const QLocale locale = chineseLocale(language);
        if (locale.language() != QLocale::Chinese)
            return false;
        // The description ("Microsoft Huihui Desktop - Chinese (Simplified)")
        // names it best; the token's key name does where there is none.
        if (SUCCEEDED(token->GetStringValue(nullptr, &text))) {
            const QString description = takeString(text);
            if (!description.isEmpty())
                name = description;
        }
        if (name.isEmpty() && SUCCEEDED(token->GetId(&text)))
            name = takeString(text).section(u'\\', -1);
        // The same voice can be listed in both categories.
        if (name.isEmpty() || m_tokens.contains(name))
            return false;
        m_tokens.insert(name, token);
        voices->append({name, locale});
        return true;
    }

    ISpVoice *m_voice = nullptr;
    EventSink *m_sink = nullptr;
    QHash<QString, ISpObjectToken *> m_tokens;
    ULONG m_stream = 0; // the sentence being said, as SAPI counts them
    bool m_paused = false;
    bool m_comStarted = false;
};

SystemSpeechEngine::SystemSpeechEngine(QObject *parent) : SpeechEngine(parent)
{
    // Opened once the caller has connected to stateChanged; it takes
    // milliseconds, so the GUI thread does it.
    QTimer::singleShot(0, this, [this] {
        m_host = new SpeechHost;
        m_host->setParent(this);
        QString error;
        QList<SpeechVoice> voices;
        if (!m_host->open(&error, &voices)) {
            delete m_host;
            m_host = nullptr;
            return setState(State::Unavailable, error);
        }
        m_voices = voices;
        connect(m_host, &SpeechHost::started, this, [this] {
            if (state() != State::Paused)
                setState(State::Speaking);
        });
        connect(m_host, &SpeechHost::ended, this, [this] { setState(State::Ready); });
        setState(State::Ready);
    });
}

SystemSpeechEngine::~SystemSpeechEngine()
{
    if (m_host)
        m_host->stop();
}

void SystemSpeechEngine::setVoice(const QString &name)
{
    if (m_host)
        m_host->setVoice(name);
}

void SystemSpeechEngine::setRate(double rate)
{
    if (m_host)
        m_host->setRate(rate);
}

void SystemSpeechEngine::say(const QString &text)
{
    if (!m_host)
        return;
    if (const HRESULT hr = m_host->say(text); FAILED(hr))
        setState(State::Failed, hresult("ISpVoice::Speak", hr));
}

void SystemSpeechEngine::pause()
{
    if (!m_host)
        return;
    if (const HRESULT hr = m_host->pause(); FAILED(hr))
        return setState(State::Failed, hresult("ISpVoice::Pause", hr));
    // A sentence not yet begun stays queued; SAPI reports no pause of its own.
    if (state() == State::Speaking)
        setState(State::Paused);
}

void SystemSpeechEngine::resume()
{
    if (!m_host)
        return;
    if (const HRESULT hr = m_host->resume(); FAILED(hr))
        return setState(State::Failed, hresult("ISpVoice::Resume", hr));
    if (state() == State::Paused)
        setState(State::Speaking);
}

void SystemSpeechEngine::stop()
{
    if (!m_host)
        return;
    if (const HRESULT hr = m_host->stop(); FAILED(hr))
        return setState(State::Failed, hresult("ISpVoice::Speak (purge)", hr));
    if (state() == State::Speaking || state() == State::Paused)
        setState(State::Ready);
}

} // namespace velmora

#include "systemspeech_sapi.moc"
