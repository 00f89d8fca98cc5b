// Typing into cards of 10 KB, 1 MB and 5 MB of text with a picture while the
// pages save themselves: how long the window's thread is kept from its
// messages (the longest over a round of typing with its automatic saves),
// what one save costs on the window's thread (the page streamed out of the
// editor, its plain text) and on the writing thread (the guarded write), and
// the whole save as Ctrl+S does it, all on the window's thread.
#include <windows.h>
#include <ole2.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window/main_window.h"
#include "bench_clock.h"
#include "bench_prompts.h"
#include "documents/picture_rtf.h"
#include "documents/plain_text_rtf.h"
#include "documents/rtf_plain_text.h"
#include "store/background_save.h"
#include "store/card_database.h"
#include "store/card_operations.h"
#include "window_prober.h"
#include "window/display_scale.h"

using kiln::qstd::QBuffer;
using kiln::qstd::QString;
using kiln::qwin::scaleX;
using kiln::qwin::scaleY;

namespace {

const int kSamples = 9;
const DWORD kTypingMs = 9000;
const DWORD kKeyInterval = 100;

// An 8x8 grey PNG.
const unsigned char kPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0xE1, 0x64, 0xE1, 0x57, 0x00, 0x00, 0x00,
    0x0E, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0xA0, 0x0C, 0x18, 0x22, 0x00, 0x00, 0x48, 0x40, 0x00,
    0x81, 0x8B, 0xB3, 0xE4, 0x05, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

QString TempFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return QString(folder) + name;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One card holding `bytes` of text in lines of words, and a picture after them.
CardId MakeCard(const QString& path, size_t bytes) {
    DeleteFileW(path.c_str());
    CardDatabase database;
    store::createCardDatabase(database, path);
    std::wstring text;
    text.reserve(bytes + 80);
    for (unsigned line = 0; text.size() < bytes; ++line) {
        text += L"Line " + std::to_wstring(line) + L" of the card, words that fill it up to its size.\r\n";
    }
    QString txt;
    QBuffer rtf;
    PlainTextCardForms(QString(text.c_str()), txt, rtf);
    // The picture goes before the document's closing brace.
    QBuffer withPicture;
    withPicture.Append(rtf.GetData(), rtf.GetCount() - 1);
    documents::AppendPictureGroup(kPicture, sizeof kPicture, withPicture);
    withPicture.Append("}", 1);
    return store::addCard(database, 0, L"Big card", txt, withPicture);
}

// Runs the window's messages for a while.
void Pump(DWORD milliseconds) {
    const double end = secondsNow() + milliseconds / 1000.0;
    while (secondsNow() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
}

// The real window on a file of one card of `bytes`, showing it; the window
// and its files go when this does.
struct WindowOnCard {
    explicit WindowOnCard(size_t bytes)
        : path(TempFile(L"vorlen-autosave-bench.data")),
          settings(TempFile(L"vorlen-autosave-bench.config")),
          card(MakeCard(path, bytes)),
          window(prompts, path, settings) {
        window.Create(nullptr, 0, 0);
        ShowWindow(window.GetHandle(), SW_SHOW);
        window.GetCardTree().SelectItem(window.RevealCard(card));
    }
    WindowOnCard(const WindowOnCard&) = delete;
    WindowOnCard& operator=(const WindowOnCard&) = delete;
    ~WindowOnCard() {
        DestroyWindow(window.GetHandle());
        DeleteFileW(path.c_str());
        DeleteFileW(settings.c_str());
    }

    const QString path;
    const QString settings;
    const CardId card;
    BenchPrompts prompts;
    MainWindow window;
};

// The same window left alone for as long as a round types: what the probe
// sees with no typing and no save is the floor under every round's figure.
void IdleFloor() {
    WindowOnCard shown(10 * 1024);
    Pump(1000);
    WindowProber prober(shown.window.GetHandle());
    Pump(kTypingMs);
    std::printf("the window left alone for %lu s, nothing typed: blocked at most %.1f ms\n", kTypingMs / 1000,
                prober.Stop() * 1000);
    std::fflush(stdout);
}

void Round(size_t bytes) {
    WindowOnCard shown(bytes);
    MainWindow& window = shown.window;
    const QString& path = shown.path;
    const CardId card = shown.card;
    EditorPage* page = window.GetTabs().GetActiveEditor();
    const HWND editor = page->GetEditor().GetHandle();
    SetFocus(editor);
    SendMessageW(editor, EM_SETSEL, -1, -1);

    // Typing with the automatic saves first, while the save schedule has
    // only their costs: the window's thread watched from another.
    WindowProber prober(window.GetHandle());
    std::vector<double> keys;
    int saves = 0;
    bool saving = false;
    const double end = secondsNow() + kTypingMs / 1000.0;
    while (secondsNow() < end) {
        const double start = secondsNow();
        SendMessageW(editor, WM_CHAR, L'k', 1);
        keys.push_back(secondsNow() - start);
        const double next = start + kKeyInterval / 1000.0;
        while (secondsNow() < next) {
            Pump(1);
            const bool nowSaving = window.GetStatusBar().GetSaveState() == QString(L"Saving\u2026");
            if (nowSaving && !saving) ++saves;
            saving = nowSaving;
        }
    }
    const double longestBlock = prober.Stop();

    const QString copyPath = TempFile(L"vorlen-autosave-bench-copy.data");
    CopyFileW(path.c_str(), copyPath.c_str(), FALSE);
    CardDatabase copy;
    copy.openFile(copyPath);

    // The steps of one save, apart.
    std::vector<double> streams, texts, parsed, writes, wholeSaves;
    for (int i = 0; i < kSamples; ++i) {
        SendMessageW(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"typed "));
        double start = secondsNow();
        store::PageContent content;
        content.cardId = card;
        content.loaded = page->GetLoadedVersion();
        content.title = L"Big card";
        page->GetRtf(content.rtf);
        streams.push_back(secondsNow() - start);
        start = secondsNow();
        content.txt = page->GetPlainText();
        texts.push_back(secondsNow() - start);
        start = secondsNow();
        QString fromRtf;
        RtfPlainText(content.rtf.GetData(), content.rtf.GetCount(), fromRtf);
        parsed.push_back(secondsNow() - start);
        // Ctrl+S: everything on the window's thread.
        start = secondsNow();
        window.SaveEverything();
        wholeSaves.push_back(secondsNow() - start);
        // The write alone, as the writing thread does it, into a copy of
        // the file: the window would take a write to its own file as
        // another program's change.
        content.loaded = store::readStoredCard(copy, card).version;
        store::BackgroundSave write;
        start = secondsNow();
        write.Start(copy, {content}, 1000, nullptr, nullptr);
        write.Finish();
        writes.push_back(secondsNow() - start);
    }
    copy.close();
    DeleteFileW(copyPath.c_str());

    std::printf("%6zu KB | %8.1f ms | %2d | %7.1f ms | %7.1f ms | %7.1f ms | %7.1f ms | %7.1f ms | %6.1f ms\n",
                bytes / 1024, longestBlock * 1000, saves, Median(streams) * 1000, Median(texts) * 1000,
                Median(parsed) * 1000, Median(writes) * 1000, Median(wholeSaves) * 1000, Median(keys) * 1000);
    std::fflush(stdout);
}

}  // namespace

int wmain() {
    OleInitialize(nullptr);
    scaleX = scaleY = 1.0;
    std::printf("Typing a key every %lu ms for %lu s into one card with a picture while it saves itself;\n"
                "the steps of one save, medians of %d (the text is made from the RTF on the writing thread):\n",
                kKeyInterval, kTypingMs / 1000, kSamples);
    std::printf("   card   | window blocked at most | saves | stream out RTF | text asked of the editor (no more) | text made from RTF | write "
                "on its thread | Ctrl+S, all on the window | one key\n");
    IdleFloor();
    for (size_t bytes : {size_t(10) * 1024, size_t(1024) * 1024, size_t(5) * 1024 * 1024}) Round(bytes);
    OleUninitialize();
    return 0;
}
