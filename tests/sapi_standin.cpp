// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for Windows' voice object (CLSID_SpVoice), registered in the
// tests' Wine prefix in place of Wine's own, whose Speak and Pause do nothing.
// It records every call the program makes, one line each, UTF-8, to the file
// VELMORA_SAPI_LOG names, and "speaks" each text for VELMORA_SAPI_MS
// milliseconds (500 unless set) on a thread of its own, raising the events
// the program asked for in the order SAPI raises them.
#include <windows.h>

#include <sapi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::atomic<long> g_objects{0};

std::string utf8(const wchar_t *text)
{
    if (!text)
        return "(null)";
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::string envString(const char *name)
{
    char buffer[1024];
    const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

std::mutex g_logLock;
void record(const std::string &line)
{
    const std::string path = envString("VELMORA_SAPI_LOG");
    if (path.empty())
        return;
    std::lock_guard lock(g_logLock);
    if (FILE *f = std::fopen(path.c_str(), "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

constexpr ULONGLONG bit(SPEVENTENUM e)
{
    return 1ULL << e;
}

class StandInVoice final : public ISpVoice
{
public:
    StandInVoice()
    {
        ++g_objects;
        const std::string ms = envString("VELMORA_SAPI_MS");
        m_speakMs = ms.empty() ? 500 : std::atoi(ms.c_str());
        m_worker = std::thread([this] { run(); });
    }
    ~StandInVoice()
    {
        {
            std::lock_guard lock(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_worker.join();
        if (m_sink)
            m_sink->Release();
        --g_objects;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISpVoice || iid == __uuidof(ISpEventSource)
            || iid == __uuidof(ISpNotifySource)) {
            *out = static_cast<ISpVoice *>(this);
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

    // ISpNotifySource
    HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink *sink) override
    {
        record("notify sink");
        std::lock_guard lock(m_lock);
        if (sink)
            sink->AddRef();
        if (m_sink)
            m_sink->Release();
        m_sink = sink;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM) override
    {
        return unused("SetNotifyWindowMessage");
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK *, WPARAM, LPARAM) override
    {
        return unused("SetNotifyCallbackFunction");
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackInterface(ISpNotifyCallback *, WPARAM, LPARAM) override
    {
        return unused("SetNotifyCallbackInterface");
    }
    HRESULT STDMETHODCALLTYPE SetNotifyWin32Event() override { return unused("SetNotifyWin32Event"); }
    HRESULT STDMETHODCALLTYPE WaitForNotifyEvent(DWORD) override { return unused("WaitForNotifyEvent"); }
    HANDLE STDMETHODCALLTYPE GetNotifyEventHandle() override
    {
        unused("GetNotifyEventHandle");
        return nullptr;
    }

    // ISpEventSource
    HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG events, ULONGLONG queued) override
    {
        std::string names;
        for (auto [e, name] : {std::pair{SPEI_START_INPUT_STREAM, "start-stream"},
                               {SPEI_END_INPUT_STREAM, "end-stream"},
                               {SPEI_SENTENCE_BOUNDARY, "sentence"},
                               {SPEI_WORD_BOUNDARY, "word"}})
            if (events & bit(e))
                names += std::string(names.empty() ? "" : ",") + name;
        record("interest " + names);
        std::lock_guard lock(m_lock);
        m_interest = events;
        m_queuedInterest = queued;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEvents(ULONG count, SPEVENT *events, ULONG *fetched) override
    {
        std::lock_guard lock(m_lock);
        ULONG n = 0;
        while (n < count && !m_events.empty()) {
            events[n++] = m_events.front();
            m_events.pop_front();
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetInfo(SPEVENTSOURCEINFO *) override { return unused("GetInfo"); }

    // ISpVoice
    HRESULT STDMETHODCALLTYPE SetOutput(IUnknown *, WINBOOL) override { return unused("SetOutput"); }
    HRESULT STDMETHODCALLTYPE GetOutputObjectToken(ISpObjectToken **) override
    {
        return unused("GetOutputObjectToken");
    }
    HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat **) override
    {
        return unused("GetOutputStream");
    }
    HRESULT STDMETHODCALLTYPE Pause() override
    {
        record("pause");
        {
            std::lock_guard lock(m_lock);
            ++m_paused;
        }
        m_wake.notify_all(); // stops the clock of the sentence being said
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Resume() override
    {
        record("resume");
        {
            std::lock_guard lock(m_lock);
            if (m_paused > 0)
                --m_paused;
        }
        m_wake.notify_all();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken *token) override
    {
        LPWSTR id = nullptr;
        if (!token || FAILED(token->GetId(&id)))
            return E_INVALIDARG;
        record("voice " + utf8(id));
        CoTaskMemFree(id);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken **) override { return unused("GetVoice"); }
    HRESULT STDMETHODCALLTYPE Speak(LPCWSTR text, DWORD flags, ULONG *stream) override
    {
        std::string line = "speak";
        if (flags & SPF_ASYNC)
            line += " async";
        if (flags & SPF_PURGEBEFORESPEAK)
            line += " purge";
        if (flags & SPF_IS_NOT_XML)
            line += " not-xml";
        if (flags & SPF_IS_XML)
            line += " xml";
        record(line + (text && *text ? std::string(" | ") + utf8(text) : std::string()));
        if (!(flags & SPF_ASYNC))
            return E_INVALIDARG; // the program must never wait on a sentence
        ULONG number;
        {
            std::lock_guard lock(m_lock);
            if (flags & SPF_PURGEBEFORESPEAK) {
                m_queue.clear();
                m_cutOff = true;
            }
            number = ++m_streams;
            if (text && *text)
                m_queue.push_back({number, text});
        }
        m_wake.notify_all();
        if (stream)
            *stream = number;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SpeakStream(IStream *, DWORD, ULONG *) override
    {
        return unused("SpeakStream");
    }
    HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS *, LPWSTR *) override { return unused("GetStatus"); }
    HRESULT STDMETHODCALLTYPE Skip(LPCWSTR, LONG, ULONG *) override { return unused("Skip"); }
    HRESULT STDMETHODCALLTYPE SetPriority(SPVPRIORITY) override { return unused("SetPriority"); }
    HRESULT STDMETHODCALLTYPE GetPriority(SPVPRIORITY *) override { return unused("GetPriority"); }
    HRESULT STDMETHODCALLTYPE SetAlertBoundary(SPEVENTENUM) override { return unused("SetAlertBoundary"); }
    HRESULT STDMETHODCALLTYPE GetAlertBoundary(SPEVENTENUM *) override { return unused("GetAlertBoundary"); }
    HRESULT STDMETHODCALLTYPE SetRate(LONG rate) override
    {
        record("rate " + std::to_string(rate));
        return rate < -10 || rate > 10 ? E_INVALIDARG : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRate(LONG *) override { return unused("GetRate"); }
    HRESULT STDMETHODCALLTYPE SetVolume(USHORT) override { return unused("SetVolume"); }
    HRESULT STDMETHODCALLTYPE GetVolume(USHORT *) override { return unused("GetVolume"); }
    HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG) override { return unused("WaitUntilDone"); }
    HRESULT STDMETHODCALLTYPE SetSyncSpeakTimeout(ULONG) override { return unused("SetSyncSpeakTimeout"); }
    HRESULT STDMETHODCALLTYPE GetSyncSpeakTimeout(ULONG *) override { return unused("GetSyncSpeakTimeout"); }
    HANDLE STDMETHODCALLTYPE SpeakCompleteEvent() override
    {
        unused("SpeakCompleteEvent");
        return nullptr;
    }
    HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR, void *, ULONG, WINBOOL *) override
    {
        return unused("IsUISupported");
    }
    HRESULT STDMETHODCALLTYPE DisplayUI(HWND, LPCWSTR, LPCWSTR, void *, ULONG) override
    {
        return unused("DisplayUI");
    }

private:
    struct Item
    {
        ULONG stream;
        std::wstring text;
    };

    // Whatever else the program calls is a surprise the test should see.
    static HRESULT unused(const char *name)
    {
        record(std::string("unexpected ") + name);
        return E_NOTIMPL;
    }

    // Under m_lock; the sink is told after the lock is let go.
    bool queueEvent(SPEVENTENUM id, ULONG stream)
    {
        if (!(m_interest & bit(id)))
            return false;
        SPEVENT e{};
        e.eEventId = id;
        e.elParamType = SPET_LPARAM_IS_UNDEFINED;
        e.ulStreamNum = stream;
        m_events.push_back(e);
        return true;
    }

    void notify()
    {
        ISpNotifySink *sink;
        {
            std::lock_guard lock(m_lock);
            sink = m_sink;
            if (sink)
                sink->AddRef();
        }
        if (sink) {
            sink->Notify();
            sink->Release();
        }
    }

    void run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || (!m_queue.empty() && m_paused == 0); });
            if (m_quit)
                return;
            const Item item = m_queue.front();
            m_queue.pop_front();
            m_cutOff = false;
            bool told = queueEvent(SPEI_START_INPUT_STREAM, item.stream);
            told |= queueEvent(SPEI_SENTENCE_BOUNDARY, item.stream);
            lock.unlock();
            if (told)
                notify();
            lock.lock();
            // Speaking: time passes only while not paused; a purge cuts it short.
            auto left = std::chrono::milliseconds(m_speakMs);
            while (left.count() > 0 && !m_cutOff && !m_quit) {
                if (m_paused > 0) {
                    m_wake.wait(lock, [this] { return m_paused == 0 || m_cutOff || m_quit; });
                    continue;
                }
                const auto from = std::chrono::steady_clock::now();
                m_wake.wait_for(lock, left, [this] { return m_paused > 0 || m_cutOff || m_quit; });
                left -= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                              - from);
            }
            if (m_quit)
                return;
            // A purged stream still ends, as SAPI's do.
            if (queueEvent(SPEI_END_INPUT_STREAM, item.stream)) {
                lock.unlock();
                notify();
                lock.lock();
            }
        }
    }

    std::atomic<ULONG> m_refs{1};
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_worker;
    ISpNotifySink *m_sink = nullptr;
    ULONGLONG m_interest = 0;
    ULONGLONG m_queuedInterest = 0;
    std::deque<SPEVENT> m_events;
    std::deque<Item> m_queue;
    ULONG m_streams = 0;
    int m_paused = 0;
    bool m_cutOff = false;
    bool m_quit = false;
    int m_speakMs = 500;
};

class Factory final : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        record("created");
        auto *voice = new StandInVoice;
        const HRESULT hr = voice->QueryInterface(iid, out);
        voice->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

} // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (clsid != CLSID_SpVoice)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return g_objects == 0 ? S_OK : S_FALSE;
}
