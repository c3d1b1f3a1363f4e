// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A screen reader's view of the running reader through UI Automation, from
// another process. Screen readers on Windows take the COM client object
// (CLSID_CUIAutomation); where it cannot be made (Wine 8.0 registers no such
// class and its DllGetClassObject is a stub), the same tree is read through
// UI Automation's core client functions (UiaNodeFromHandle, UiaNavigate,
// UiaGetPropertyValue, pattern functions). MinGW-w64 declares neither, so
// what is used is declared here from the documented identifiers and
// signatures and looked up in uiautomationcore.dll at run time. A function
// Wine leaves unimplemented raises its stub exception: each pattern call runs
// on a thread of its own, so that is reported and the walk goes on.
//
// Started by windows/uia-check.sh with the reader on screen, once per step:
//   uia_client tree ROWS_FILE ENTRY_NUMBER   the tree, the contents list, then
//                                           choosing the entry (SelectionItem)
//   uia_client pane ENTRY_FILE               the reading pane's text
//   uia_client invoke LINK_NAME              the link label's Invoke pattern
// ROWS_FILE holds the contents rows, ENTRY_FILE the entry as the pane gives it
// to screen readers (UTF-8, LF). Each check prints one PASS or FAIL line, each
// failed call its HRESULT ("call failed") or that Wine has no implementation
// ("unimplemented"). Exit status 0 when no check failed.
#include <windows.h>

#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Identifiers from the UI Automation documentation.
constexpr CLSID CLSID_CUIAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr IID IID_IUIAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};

constexpr int UIA_InvokePatternId = 10000;
constexpr int UIA_SelectionItemPatternId = 10010;
constexpr int UIA_TextPatternId = 10014;

constexpr int UIA_BoundingRectanglePropertyId = 30001;
constexpr int UIA_ProcessIdPropertyId = 30002;
constexpr int UIA_ControlTypePropertyId = 30003;
constexpr int UIA_NamePropertyId = 30005;
constexpr int UIA_AutomationIdPropertyId = 30011;
constexpr int UIA_NativeWindowHandlePropertyId = 30020;
constexpr int UIA_FrameworkIdPropertyId = 30024;
constexpr int UIA_IsInvokePatternAvailablePropertyId = 30031;
constexpr int UIA_IsSelectionItemPatternAvailablePropertyId = 30036;
constexpr int UIA_IsTextPatternAvailablePropertyId = 30040;
constexpr int UIA_IsValuePatternAvailablePropertyId = 30043;
constexpr int UIA_ValueValuePropertyId = 30045;
constexpr int UIA_SelectionItemIsSelectedPropertyId = 30079;

constexpr int UIA_ButtonControlTypeId = 50000;
constexpr int UIA_EditControlTypeId = 50004;
constexpr int UIA_HyperlinkControlTypeId = 50005;
constexpr int UIA_ListItemControlTypeId = 50007;
constexpr int UIA_ListControlTypeId = 50008;
constexpr int UIA_StatusBarControlTypeId = 50017;
constexpr int UIA_TabControlTypeId = 50018;
constexpr int UIA_TabItemControlTypeId = 50019;
constexpr int UIA_DocumentControlTypeId = 50030;
constexpr int UIA_WindowControlTypeId = 50032;

// Raised by a function Wine declares but does not implement.
constexpr DWORD WineStubException = 0x80000100;

enum NavigateDirection { NavigateDirection_FirstChild = 3, NavigateDirection_NextSibling = 1 };
enum ConditionType { ConditionType_True = 0 };
enum TreeScope { TreeScope_Element = 1 };
enum AutomationElementMode { AutomationElementMode_Full = 1 };

struct UiaCondition
{
    ConditionType type;
};

struct UiaCacheRequest
{
    UiaCondition *viewCondition;
    TreeScope scope;
    int *properties;
    int propertyCount;
    int *patterns;
    int patternCount;
    AutomationElementMode mode;
};

using Node = void *; // HUIANODE
using Pattern = void *; // HUIAPATTERNOBJECT
using Range = void *; // HUIATEXTRANGE

struct Core
{
    HRESULT(WINAPI *nodeFromHandle)(HWND, Node *) = nullptr;
    HRESULT(WINAPI *getPropertyValue)(Node, int, VARIANT *) = nullptr;
    HRESULT(WINAPI *navigate)
    (Node, NavigateDirection, UiaCondition *, UiaCacheRequest *, SAFEARRAY **, BSTR *) = nullptr;
    HRESULT(WINAPI *nodeFromVariant)(VARIANT *, Node *) = nullptr;
    BOOL(WINAPI *nodeRelease)(Node) = nullptr;
    HRESULT(WINAPI *getPatternProvider)(Node, int, Pattern *) = nullptr;
    HRESULT(WINAPI *selectionItemSelect)(Pattern) = nullptr;
    HRESULT(WINAPI *invoke)(Pattern) = nullptr;
    HRESULT(WINAPI *documentRange)(Pattern, Range *) = nullptr;
    HRESULT(WINAPI *rangeText)(Range, int, BSTR *) = nullptr;

    bool load()
    {
        HMODULE dll = LoadLibraryW(L"uiautomationcore.dll");
        if (!dll)
            return false;
        bool all = true;
        const auto get = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                reinterpret_cast<void *>(GetProcAddress(dll, name)));
            if (!fn) {
                std::printf("uia: not exported: %s\n", name);
                all = false;
            }
        };
        get(nodeFromHandle, "UiaNodeFromHandle");
        get(getPropertyValue, "UiaGetPropertyValue");
        get(navigate, "UiaNavigate");
        get(nodeFromVariant, "UiaHUiaNodeFromVariant");
        get(nodeRelease, "UiaNodeRelease");
        get(getPatternProvider, "UiaGetPatternProvider");
        get(selectionItemSelect, "SelectionItemPattern_Select");
        get(invoke, "InvokePattern_Invoke");
        get(documentRange, "TextPattern_get_DocumentRange");
        get(rangeText, "TextRange_GetText");
        return all;
    }
};

Core g_core;
int g_failures = 0;

void report(bool ok, const std::string &what, const std::string &detail = {})
{
    if (!ok)
        ++g_failures;
    std::printf("uia: %s: %s%s%s%s\n", ok ? "PASS" : "FAIL", what.c_str(), detail.empty() ? "" : " (",
                detail.c_str(), detail.empty() ? "" : ")");
    std::fflush(stdout);
}

bool call(const char *what, HRESULT hr)
{
    if (FAILED(hr)) {
        std::printf("uia: call failed: %s: HRESULT 0x%08lx\n", what, static_cast<unsigned long>(hr));
        std::fflush(stdout);
        return false;
    }
    return true;
}

// A call that may land in an unimplemented function: run on its own thread,
// which the stub's exception ends instead of the program.
DWORD g_guardedThread = 0;

LONG CALLBACK endGuardedThread(EXCEPTION_POINTERS *e)
{
    if (e->ExceptionRecord->ExceptionCode == WineStubException && GetCurrentThreadId() == g_guardedThread)
        ExitThread(WineStubException);
    return EXCEPTION_CONTINUE_SEARCH;
}

struct Guarded
{
    std::function<HRESULT()> fn;
    HRESULT hr = E_FAIL;
};

DWORD WINAPI runGuarded(void *arg)
{
    auto *g = static_cast<Guarded *>(arg);
    g->hr = g->fn();
    return 0;
}

bool g_stuck = false;

bool guardedCall(const char *what, std::function<HRESULT()> fn, DWORD timeoutMs = 30000)
{
    static const PVOID handler = AddVectoredExceptionHandler(1, endGuardedThread);
    (void)handler;
    auto *g = new Guarded{std::move(fn)}; // left behind if the thread is ended mid-call
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, runGuarded, g, CREATE_SUSPENDED, &id);
    if (!thread)
        return call(what, HRESULT_FROM_WIN32(GetLastError()));
    g_guardedThread = id;
    ResumeThread(thread);
    WaitForSingleObject(thread, timeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    g_guardedThread = 0;
    if (code == WineStubException) {
        std::printf("uia: unimplemented: %s (the stub raised exception 0x%08lx)\n", what,
                    static_cast<unsigned long>(WineStubException));
        std::fflush(stdout);
        return false;
    }
    if (code == STILL_ACTIVE) {
        // Left waiting: the reader may never answer again.
        std::printf("uia: call failed: %s: no answer in %lu s\n", what,
                    static_cast<unsigned long>(timeoutMs / 1000));
        std::fflush(stdout);
        g_stuck = true;
        return false;
    }
    const HRESULT hr = g->hr;
    delete g;
    return call(what, hr);
}

std::string utf8(const wchar_t *text, int length)
{
    if (!text || length <= 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

std::string takeBstr(BSTR text)
{
    std::string out = utf8(text, text ? int(SysStringLen(text)) : 0);
    SysFreeString(text);
    return out;
}

const char *controlTypeName(int id)
{
    static const char *const names[] = {
        "Button",     "Calendar", "CheckBox", "ComboBox",    "Edit",     "Hyperlink",   "Image",
        "ListItem",   "List",     "Menu",     "MenuBar",     "MenuItem", "ProgressBar", "RadioButton",
        "ScrollBar",  "Slider",   "Spinner",  "StatusBar",   "Tab",      "TabItem",     "Text",
        "ToolBar",    "ToolTip",  "Tree",     "TreeItem",    "Custom",   "Group",       "Thumb",
        "DataGrid",   "DataItem", "Document", "SplitButton", "Window",   "Pane",        "Header",
        "HeaderItem", "Table",    "TitleBar", "Separator"};
    const int index = id - 50000;
    return index >= 0 && index < int(std::size(names)) ? names[index] : "?";
}

struct Element
{
    Node node = nullptr;
    std::string name;
    std::string automationId;
    int controlType = 0;
    int depth = 0;
    int parent = -1;
};

std::string stringProperty(Node node, int property, const char *what)
{
    VARIANT v;
    VariantInit(&v);
    std::string out;
    if (call(what, g_core.getPropertyValue(node, property, &v)) && v.vt == VT_BSTR)
        out = utf8(v.bstrVal, int(SysStringLen(v.bstrVal)));
    VariantClear(&v);
    return out;
}

// A property's value as "true", "false", "not supported" or its type.
std::string boolProperty(Node node, int property, const char *what)
{
    VARIANT v;
    VariantInit(&v);
    std::string out = "failed";
    if (call(what, g_core.getPropertyValue(node, property, &v)))
        out = v.vt == VT_BOOL    ? (v.boolVal ? "true" : "false")
            : v.vt == VT_UNKNOWN ? "not supported"
                                 : "type " + std::to_string(v.vt);
    VariantClear(&v);
    return out;
}

Element describe(Node node, int depth, int parent)
{
    Element d;
    d.node = node;
    d.depth = depth;
    d.parent = parent;
    d.name = stringProperty(node, UIA_NamePropertyId, "UiaGetPropertyValue(Name)");
    d.automationId = stringProperty(node, UIA_AutomationIdPropertyId, "UiaGetPropertyValue(AutomationId)");
    VARIANT v;
    VariantInit(&v);
    if (call("UiaGetPropertyValue(ControlType)", g_core.getPropertyValue(node, UIA_ControlTypePropertyId, &v))
        && v.vt == VT_I4)
        d.controlType = v.lVal;
    VariantClear(&v);
    return d;
}

// The node UiaNavigate reached in that direction, or null.
Node navigate(Node from, NavigateDirection direction)
{
    UiaCondition all{ConditionType_True};
    UiaCacheRequest request{&all, TreeScope_Element, nullptr, 0, nullptr, 0, AutomationElementMode_Full};
    SAFEARRAY *data = nullptr;
    BSTR structure = nullptr;
    if (g_stuck
        || !guardedCall(
            direction == NavigateDirection_FirstChild ? "UiaNavigate(FirstChild)"
                                                      : "UiaNavigate(NextSibling)",
            [&] { return g_core.navigate(from, direction, &all, &request, &data, &structure); }, 15000))
        return nullptr;
    SysFreeString(structure);
    if (!data)
        return nullptr;
    Node node = nullptr;
    LONG at[2] = {0, 0};
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(SafeArrayGetElement(data, at, &v)))
        call("UiaHUiaNodeFromVariant", g_core.nodeFromVariant(&v, &node));
    VariantClear(&v);
    SafeArrayDestroy(data);
    return node;
}

void walk(Node from, int depth, int parent, std::vector<Element> &out)
{
    const int self = int(out.size());
    out.push_back(describe(from, depth, parent));
    const Element &e = out.back();
    std::printf("uia: tree: %*s%s \"%s\" [%s]\n", 2 * e.depth, "", controlTypeName(e.controlType),
                e.name.c_str(), e.automationId.c_str());
    std::fflush(stdout);
    if (depth >= 12 || out.size() > 3000)
        return;
    for (Node child = navigate(from, NavigateDirection_FirstChild); child;
         child = navigate(child, NavigateDirection_NextSibling))
        walk(child, depth + 1, self, out);
}

std::vector<std::string> readLines(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string readFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Line ends as the reference writes them: CR LF, CR and Qt's paragraph separator as LF.
std::string lf(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += '\n';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string difference(const std::string &got, const std::string &wanted)
{
    size_t i = 0;
    while (i < got.size() && i < wanted.size() && got[i] == wanted[i])
        ++i;
    while (i > 0 && (static_cast<unsigned char>(got[i]) & 0xC0) == 0x80)
        --i; // the character's first byte
    std::ostringstream s;
    s << got.size() << " bytes for " << wanted.size() << ", the same up to byte " << i << ", then \""
      << got.substr(i, 30) << "\"";
    return s.str();
}

BOOL CALLBACK findReader(HWND window, LPARAM found)
{
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 255);
    if (IsWindowVisible(window) && wcsncmp(title, L"Velmora", 7) == 0) {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

bool waitFor(const std::function<bool()> &done, int tenths = 50)
{
    for (int i = 0; i < tenths; ++i) {
        if (done())
            return true;
        Sleep(100);
    }
    return done();
}

const Element *findNamed(const std::vector<Element> &tree, const std::string &name, int controlType)
{
    for (const Element &e : tree)
        if (e.name == name && e.controlType == controlType)
            return &e;
    return nullptr;
}

const Element *findById(const std::vector<Element> &tree, const char *objectName)
{
    for (const Element &e : tree) {
        const std::string &id = e.automationId;
        const size_t at = id.rfind(objectName);
        if (at != std::string::npos && at + strlen(objectName) == id.size() && (at == 0 || id[at - 1] == '.'))
            return &e;
    }
    return nullptr;
}

int intProperty(Node node, int property, const char *what)
{
    VARIANT v;
    VariantInit(&v);
    int out = -1;
    if (call(what, g_core.getPropertyValue(node, property, &v)) && v.vt == VT_I4)
        out = v.lVal;
    VariantClear(&v);
    return out;
}

// What the window's own element says, next to what Windows says of the window.
void checkWindow(HWND window, Node root)
{
    wchar_t title[256] = {};
    const int length = GetWindowTextW(window, title, 255);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const std::string name = stringProperty(root, UIA_NamePropertyId, "UiaGetPropertyValue(Name)");
    const int type = intProperty(root, UIA_ControlTypePropertyId, "UiaGetPropertyValue(ControlType)");
    const int process = intProperty(root, UIA_ProcessIdPropertyId, "UiaGetPropertyValue(ProcessId)");
    const int handle =
        intProperty(root, UIA_NativeWindowHandlePropertyId, "UiaGetPropertyValue(NativeWindowHandle)");
    const std::string framework =
        stringProperty(root, UIA_FrameworkIdPropertyId, "UiaGetPropertyValue(FrameworkId)");
    std::printf("uia: window: \"%s\", %s, process %d, native handle %d, framework \"%s\"\n", name.c_str(),
                controlTypeName(type), process, handle, framework.c_str());
    report(name == utf8(title, length) && name.rfind("Velmora", 0) == 0,
           "the window's element is named by its title", name);
    report(type == UIA_WindowControlTypeId, "the window's element is a Window", controlTypeName(type));
    report(process == int(pid), "the element is the reader's process", std::to_string(process));
    // Where it is: the window's client area on the screen, as Windows has it.
    RECT client{};
    GetClientRect(window, &client);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    VARIANT v;
    VariantInit(&v);
    std::string bounds = "none";
    bool placed = false;
    if (call("UiaGetPropertyValue(BoundingRectangle)",
             g_core.getPropertyValue(root, UIA_BoundingRectanglePropertyId, &v))
        && v.vt == (VT_ARRAY | VT_R8) && v.parray->rgsabound[0].cElements == 4) {
        const double *r = static_cast<const double *>(v.parray->pvData);
        std::ostringstream b;
        b << r[0] << "," << r[1] << " " << r[2] << "x" << r[3] << " for " << corner.x << "," << corner.y
          << " " << client.right << "x" << client.bottom;
        bounds = b.str();
        placed = int(r[0]) == corner.x && int(r[1]) == corner.y && int(r[2]) == client.right
            && int(r[3]) == client.bottom;
    }
    VariantClear(&v);
    if (bounds != "none")
        report(placed, "the element covers the window's client area", bounds);
    report(framework == "Qt", "the element comes from the reader's own provider (framework Qt)", framework);
    const std::string id =
        stringProperty(root, UIA_AutomationIdPropertyId, "UiaGetPropertyValue(AutomationId)");
    report(id == "Form1", "the element's automation id is the window's name", id);
}

std::vector<Element> readTree(bool check = false)
{
    HWND window = nullptr;
    waitFor([&] {
        EnumWindows(findReader, reinterpret_cast<LPARAM>(&window));
        return window != nullptr;
    });
    std::vector<Element> tree;
    Node root = nullptr;
    if (!window)
        report(false, "the reader's window is found");
    else if (!call("UiaNodeFromHandle", g_core.nodeFromHandle(window, &root)) || !root)
        report(false, "the reader's window has a node");
    else {
        if (check)
            checkWindow(window, root);
        walk(root, 0, -1, tree);
    }
    return tree;
}

int treeStep(const std::vector<std::string> &rows, int entry)
{
    const std::vector<Element> tree = readTree(true);
    if (tree.empty())
        return 1;
    std::printf("uia: navigation: %s\n", tree.size() > 1 ? "yes" : "no");
    if (tree.size() == 1) {
        // Only the window: what it says of itself is all there is to check.
        std::printf("uia: %d failed\n", g_failures);
        std::fflush(stdout);
        ExitProcess(g_failures ? 1 : 0); // a navigation thread may still be waiting
    }
    struct Wanted
    {
        const char *objectName;
        const char *name;
        int controlType;
    };
    const Wanted controls[] = {
        {"PageControl1", nullptr, UIA_TabControlTypeId},
        {nullptr, "目录/内容", UIA_TabItemControlTypeId},
        {nullptr, "人体排毒时间表", UIA_TabItemControlTypeId},
        {nullptr, "关于", UIA_TabItemControlTypeId},
        {"ListBox1", nullptr, UIA_ListControlTypeId},
        {"Button2", "软件更新", UIA_ButtonControlTypeId},
        {"Button1", "退出", UIA_ButtonControlTypeId},
        {"Label1", "排毒养生品", UIA_HyperlinkControlTypeId},
        {"Label3", "排毒养颜品", UIA_HyperlinkControlTypeId},
        {"StatusBar1", nullptr, UIA_StatusBarControlTypeId},
    };
    for (const Wanted &w : controls) {
        const Element *e =
            w.objectName ? findById(tree, w.objectName) : findNamed(tree, w.name, w.controlType);
        const std::string what = std::string(w.objectName ? w.objectName : w.name) + " is a "
            + controlTypeName(w.controlType) + (w.name ? std::string(" named ") + w.name : "");
        report(e && e->controlType == w.controlType && (!w.name || e->name == w.name), what,
               e ? std::string(controlTypeName(e->controlType)) + " \"" + e->name + "\"" : "not found");
    }
    if (const Element *pane = findById(tree, "Memo1"))
        report(pane->controlType == UIA_EditControlTypeId || pane->controlType == UIA_DocumentControlTypeId,
               "the reading pane is an Edit or Document", controlTypeName(pane->controlType));
    else
        report(false, "the reading pane is in the tree");

    // The contents list's rows, in order.
    const Element *list = findById(tree, "ListBox1");
    std::vector<const Element *> items;
    for (const Element &e : tree)
        if (list && e.parent == int(list - tree.data()) && e.controlType == UIA_ListItemControlTypeId)
            items.push_back(&e);
    std::string first;
    for (size_t i = 0; i < rows.size() && first.empty(); ++i)
        if (i >= items.size() || items[i]->name != rows[i])
            first = "row " + std::to_string(i + 1) + " \"" + (i < items.size() ? items[i]->name : "")
                + "\", not \"" + rows[i] + "\"";
    report(items.size() == rows.size(), "the contents list has " + std::to_string(rows.size()) + " items",
           std::to_string(items.size()));
    report(first.empty(), "each item is named by its contents row, in order", first);

    if (items.size() < size_t(entry))
        return 1;
    const Element &item = *items[entry - 1];
    std::printf("uia: note: item %d offers SelectionItem: %s\n", entry,
                boolProperty(item.node, UIA_IsSelectionItemPatternAvailablePropertyId,
                             "UiaGetPropertyValue(IsSelectionItemPatternAvailable)")
                    .c_str());
    // Choosing the entry as a screen reader does.
    Pattern selection = nullptr;
    const bool selected =
        guardedCall(
            "UiaGetPatternProvider(SelectionItem)",
            [&] { return g_core.getPatternProvider(item.node, UIA_SelectionItemPatternId, &selection); })
        && selection
        && guardedCall("SelectionItemPattern_Select", [&] { return g_core.selectionItemSelect(selection); });
    std::printf("uia: chosen: %s\n", selected ? "yes" : "no");
    if (selected)
        report(waitFor([&] {
                   return boolProperty(item.node, UIA_SelectionItemIsSelectedPropertyId,
                                       "UiaGetPropertyValue(SelectionItem.IsSelected)")
                       == "true";
               }),
               "the chosen item says it is selected", item.name);
    return g_failures ? 1 : 0;
}

int paneStep(const std::string &wantedText)
{
    const std::vector<Element> tree = readTree();
    const Element *pane = findById(tree, "Memo1");
    if (!pane) {
        report(false, "the reading pane is in the tree");
        return 1;
    }
    const std::string wanted = lf(wantedText);
    std::printf("uia: note: the pane offers Text: %s, Value: %s\n",
                boolProperty(pane->node, UIA_IsTextPatternAvailablePropertyId,
                             "UiaGetPropertyValue(IsTextPatternAvailable)")
                    .c_str(),
                boolProperty(pane->node, UIA_IsValuePatternAvailablePropertyId,
                             "UiaGetPropertyValue(IsValuePatternAvailable)")
                    .c_str());
    // Through the Text pattern first, as screen readers read a document.
    std::string byText;
    Pattern text = nullptr;
    Range range = nullptr;
    BSTR s = nullptr;
    const bool textRead =
        guardedCall("UiaGetPatternProvider(Text)",
                    [&] { return g_core.getPatternProvider(pane->node, UIA_TextPatternId, &text); })
        && text
        && guardedCall("TextPattern_get_DocumentRange", [&] { return g_core.documentRange(text, &range); })
        && range && guardedCall("TextRange_GetText", [&] { return g_core.rangeText(range, -1, &s); });
    if (textRead)
        byText = lf(takeBstr(s));
    // The Value pattern's value, as a property of the element.
    std::string byValue;
    waitFor([&] {
        byValue =
            lf(stringProperty(pane->node, UIA_ValueValuePropertyId, "UiaGetPropertyValue(Value.Value)"));
        return byValue == wanted;
    });
    if (textRead)
        report(byText == wanted, "the Text pattern gives the chosen entry's text",
               textRead ? difference(byText, wanted) : "");
    report(byValue == wanted, "the Value property gives the chosen entry's text",
           difference(byValue, wanted));
    return g_failures ? 1 : 0;
}

int invokeStep(const std::string &linkName)
{
    const std::vector<Element> tree = readTree();
    const Element *link = findNamed(tree, linkName, UIA_HyperlinkControlTypeId);
    if (!link) {
        report(false, "the link label is in the tree", linkName);
        return 1;
    }
    report(boolProperty(link->node, UIA_IsInvokePatternAvailablePropertyId,
                        "UiaGetPropertyValue(IsInvokePatternAvailable)")
               == "true",
           "the link label offers the Invoke pattern", linkName);
    Pattern invoke = nullptr;
    const bool invoked =
        guardedCall("UiaGetPatternProvider(Invoke)",
                    [&] { return g_core.getPatternProvider(link->node, UIA_InvokePatternId, &invoke); })
        && invoke && guardedCall("InvokePattern_Invoke", [&] { return g_core.invoke(invoke); });
    std::printf("uia: invoked: %s\n", invoked ? "yes" : "no");
    return g_failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string step = argc > 1 ? argv[1] : "";
    if (!((step == "tree" && argc == 4) || (step == "pane" && argc == 3)
          || (step == "invoke" && argc == 3))) {
        std::fprintf(stderr, "usage: uia_client tree ROWS_FILE ENTRY | pane ENTRY_FILE | invoke LINK_NAME\n");
        return 2;
    }
    call("CoInitializeEx", CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // The screen readers' way in first.
    IUnknown *automation = nullptr;
    if (call("CoCreateInstance(CLSID_CUIAutomation, IID_IUIAutomation)",
             CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                              reinterpret_cast<void **>(&automation))))
        automation->Release();
    if (!g_core.load()) {
        report(false, "uiautomationcore.dll has the core client functions");
        return 1;
    }
    int status = 1;
    if (step == "tree") {
        const std::vector<std::string> rows = readLines(argv[2]);
        status = treeStep(rows, std::atoi(argv[3]));
    } else if (step == "pane") {
        status = paneStep(readFile(argv[2]));
    } else {
        status = invokeStep(argv[2]);
    }
    std::printf("uia: %d failed\n", g_failures);
    return status;
}
