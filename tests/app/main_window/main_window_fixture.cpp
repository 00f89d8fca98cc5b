/*
 * Runs a real main window for each test, with helpers that drive it through its messages and read
 * where its children sit, and builds card database files on disk. SetUp starts OLE and deletes the
 * settings file. Start sets the shared display scale before creating the window. TearDown destroys
 * the window, drains the quit it posts, resets the scale to 1 and deletes the settings file.
 * CardFile writes a small card tree when constructed. Each of its readers opens the file afresh,
 * so it sees only what has reached disk.
 */
#include "main_window_fixture.h"

#include <ole2.h>
#include <richedit.h>

#include "window/display_scale.h"
#include "gui_harness.h"
#include "store/card_database.h"
#include "store/card_operations.h"

using kiln::qstd::QBuffer;
using kiln::qstd::QString;
using kiln::qwin::scaleX;
using kiln::qwin::scaleY;

namespace apptest {

std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    // GetTempPathW returns a folder ending in a separator and a length without the terminating
    // null, so the name is appended directly. If the call fails, n is 0 and only the name is left.
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder, n) + name;
}

void HoldControl(bool down) {
    BYTE keys[256] = {};
    // Reads the thread's whole key state first, so that only the Ctrl entry changes. 0x80 is the
    // high bit that GetKeyState reports as pressed.
    GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

void MainWindowTest::SetUp() {
    // Records whether OLE started, so that TearDown undoes only a successful OleInitialize.
    oleReady = SUCCEEDED(OleInitialize(nullptr));
    settingsPath = TempPath(L"vorlen-app-test.config");
    // A file left by an earlier run would give the window settings that are not the defaults.
    DeleteFileW(settingsPath.c_str());
}

void MainWindowTest::TearDown() {
    // The window goes first because its destruction posts a quit and writes the settings file, and
    // both are cleared after it.
    window.reset();
    // The window's destruction asks the (absent) message loop to end.
    guitest::DrainQuit();
    // Resets the shared scale that Start or a scale change left, so a following test starts at 1.
    scaleX = scaleY = 1.0;
    DeleteFileW(settingsPath.c_str());
    if (oleReady) OleUninitialize();
}

void MainWindowTest::Start(const std::wstring& startupPath, int dpi, int cx, int cy) {
    // Set before the window exists so that creation measures at this scale: 96 gives about 1 and
    // 144 about 1.5.
    scaleX = scaleY = dpi * 0.010416667;
    window = std::make_unique<MainWindow>(prompts, startupPath.c_str(), settingsPath.c_str());
    ASSERT_TRUE(window->Create(nullptr, 0, 0));
    ASSERT_NE(window->GetHandle(), nullptr);
    ShowWindow(window->GetHandle(), SW_SHOW);
    // The whole window is client area.
    SetWindowPos(window->GetHandle(), nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindowTest::Command(int id, int code) {
    SendMessageW(window->GetHandle(), WM_COMMAND, MAKEWPARAM(id, code), 0);
}

Placement MainWindowTest::PlacementOf(HWND child) const {
    RECT rect = {};
    GetWindowRect(child, &rect);
    // Treats the RECT as two POINTs and maps both corners from screen to frame client
    // co-ordinates.
    MapWindowPoints(nullptr, window->GetHandle(), reinterpret_cast<POINT*>(&rect), 2);
    return Placement{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring MainWindowTest::EditorText() {
    EditorPage* page = window->GetTabs().GetActiveEditor();
    // Returns an empty string when no tab has an active editor.
    return page ? std::wstring(page->GetPlainText().c_str()) : std::wstring();
}

CardFile::CardFile(const wchar_t* name) : path(TempPath(name)) {
    // Starts from an empty file even if an earlier run left one at this path.
    DeleteFileW(path.c_str());
    CardDatabase database;
    store::createCardDatabase(database, path.c_str());
    // Parent 0 makes a top-level card.
    projects = store::addCard(database, 0);
    store::renameCard(database, projects, L"Projects");
    ideas = store::addCard(database, projects);
    store::renameCard(database, ideas, L"Ideas");
    const char rtf[] = "{\\rtf1\\ansi Ideas text\\par}";
    QBuffer content;
    // sizeof counts the terminating null, which the stored RTF leaves out.
    content.Append(rtf, sizeof(rtf) - 1);
    database.saveCardContent(L"Ideas text", content, ideas);
    journal = store::addCard(database, 0);
    store::renameCard(database, journal, L"Journal");
}

CardFile::~CardFile() {
    DeleteFileW(path.c_str());
}

std::wstring CardFile::StoredText(CardId id) const {
    CardDatabase database;
    // Each reader opens its own database object, so the result reflects the file, not the window's
    // memory.
    database.openFile(path.c_str());
    return store::loadCardText(database, id).c_str();
}

int CardFile::CardCount() const {
    CardDatabase database;
    database.openFile(path.c_str());
    // The query yields one row holding the count of rows in the table named tab. step moves to
    // that row before getInt reads it.
    CardStatement count = database.prepare("SELECT count(*) FROM tab");
    count.step();
    return count.getInt(0);
}

std::string CardFile::StoredRtf(CardId id) const {
    CardDatabase database;
    database.openFile(path.c_str());
    const kiln::qstd::QBuffer stored = store::loadCardContent(database, id);
    // Copies the stored content byte for byte, including any embedded nulls.
    return std::string(reinterpret_cast<const char*>(stored.GetData()), stored.GetCount());
}

void CardFile::Store(CardId id, const wchar_t* txt, const std::string& rtf) const {
    CardDatabase database;
    database.openFile(path.c_str());
    kiln::qstd::QBuffer bytes;
    bytes.Append(rtf.data(), static_cast<unsigned>(rtf.size()));
    database.saveCardContent(txt, bytes, id);
}

}  // namespace apptest
