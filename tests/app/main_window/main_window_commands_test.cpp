// Every command of the menus, the accelerators and the toolbar sent to the
// main window: with no database open, and on a small card database.

#include <richedit.h>

#include <functional>
#include <string>

#include "gui_harness.h"
#include "main_window_fixture.h"
#include "resources/command_ids.h"
#include "store/card_database.h"
#include "store/card_operations.h"
#include "store/cipher/encrypted_file.h"

namespace apptest {
namespace {

// PM_REMOVE takes the queued WM_CLOSE off the window's queue, so the call returns true once for
// each close that was posted. The filter range WM_CLOSE..WM_CLOSE ignores every other message.
bool CloseIsQueued(HWND window) {
    MSG msg;
    return PeekMessageW(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
}

// Each row pairs a command id with the one "Message" box it must show, or none, and a check on
// what it did. Every command runs in a window started without a file.
TEST_F(MainWindowTest, EveryCommandWithoutADatabaseDoesItsPartOrSaysWhatIsMissing) {
    struct Case {
        int id;
        const wchar_t* message;  // nullptr: none
        std::function<bool(const ScriptedPrompts&, MainWindow&)> effect;
    };
    // Shared by the three about ids. Exactly one about box proves the command reached it, and did
    // not also reach another handler that shows one.
    const auto about = [](const ScriptedPrompts& p, MainWindow&) { return p.aboutBoxes == 1; };
    // For rows where only the message matters, or where nothing must happen at all.
    const auto none = [](const ScriptedPrompts&, MainWindow&) { return true; };
    const Case cases[] = {
        {IDM_NEW_DATABASE, nullptr, [](const ScriptedPrompts& p, MainWindow&) { return p.saveKinds.size() == 1; }},
        {IDA_NEW_DATABASE, nullptr, [](const ScriptedPrompts& p, MainWindow&) { return p.saveKinds.size() == 1; }},
        {IDM_OPEN_DATABASE, nullptr, [](const ScriptedPrompts& p, MainWindow&) { return p.openKinds.size() == 1; }},
        {IDA_OPEN_DATABASE, nullptr, [](const ScriptedPrompts& p, MainWindow&) { return p.openKinds.size() == 1; }},
        {IDM_SAVE, L"Please open or create a new database!", none},
        {IDA_SAVE, L"Please open or create a new database!", none},
        {IDM_CLOSE_DATABASE, L"Open a database first!", none},
        {IDM_MOVE_TO, L"Open a database first!", [](const ScriptedPrompts& p, MainWindow&) { return p.moveQuestions.empty(); }},
        {IDC_SEARCH_PANEL, L"Open a database first!", [](const ScriptedPrompts&, MainWindow& w) { return !w.IsSearchPanelShown(); }},
        {IDM_EXIT, nullptr, [](const ScriptedPrompts&, MainWindow& w) { return CloseIsQueued(w.GetHandle()); }},
        {IDM_HELP, nullptr, [](const ScriptedPrompts& p, MainWindow&) { return p.opened.size() == 1; }},
        {IDM_FEEDBACK, nullptr, [](const ScriptedPrompts& p, MainWindow&) { return p.opened.size() == 1; }},
        {IDM_ABOUT, nullptr, about},
        {IDA_ABOUT, nullptr, about},
        {IDS_ABOUT, nullptr, about},
        {IDA_WORD_WRAP, nullptr, [](const ScriptedPrompts&, MainWindow& w) { return !w.GetSettings().wordWrap; }},
        {IDB_STYLE, nullptr, [](const ScriptedPrompts&, MainWindow& w) { return w.GetSettings().treeLines; }},
        {IDM_DELETE_ALL_CARDS, nullptr, [](const ScriptedPrompts& p, MainWindow&) { return p.questions.size() == 1; }},
        {IDS_ALWAYS_ON_TOP, nullptr, [](const ScriptedPrompts&, MainWindow& w) { return w.IsAlwaysOnTop(); }},
        {IDS_MINIMIZE_TO_TRAY, nullptr, [](const ScriptedPrompts&, MainWindow& w) { return w.IsIconInTray(); }},
        // Nothing to act on: nothing happens and nothing is said.
        {IDB_PREV, nullptr, none},
        {IDB_NEXT, nullptr, none},
        {IDM_DELETE_CARD, nullptr, none},
        {IDB_DELETE, nullptr, none},
        {IDA_FIND_NEXT, nullptr, none},
        {IDA_BOLD, nullptr, none},
        {IDA_ITALIC, nullptr, none},
        {IDA_UNDERLINE, nullptr, none},
        {IDA_UNDO, nullptr, none},
        {IDA_REDO, nullptr, none},
        {IDA_CODE_STYLE, nullptr, none},
        {IDA_BULLET_LIST, nullptr, none},
        {IDA_NUMBERED_LIST, nullptr, none},
        {IDB_CUT, nullptr, none},
        {IDB_COPY, nullptr, none},
        {IDA_ESCAPE, nullptr, none},
        {IDA_CTRL_L, nullptr, none},
    };
    // A fresh ScriptedPrompts and a fresh window for every case keep counts such as aboutBoxes ==
    // 1 from adding up across rows.
    for (const Case& c : cases) {
        // Failures then name the command id that was being tested.
        SCOPED_TRACE(c.id);
        prompts = ScriptedPrompts();
        Start();
        Command(c.id);
        if (c.message) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].caption, L"Message");
            EXPECT_EQ(prompts.messages[0].text, c.message);
        } else {
            // gtest evaluates the streamed text only when the expectation fails. So messages[0] is
            // read only when a message exists, and it shows that message.
            EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
        }
        EXPECT_TRUE(c.effect(prompts, *window));
        // Holds for every row, including new and open, whose dialogs are only recorded by the
        // scripted prompts.
        EXPECT_FALSE(window->IsDatabaseOpen());
        // The window is destroyed at the end of each case, and guitest::DrainQuit runs before the
        // next Start.
        window.reset();
        guitest::DrainQuit();
    }
}

// The same commands on a small open database, with every question of the
// seam answered No or Cancel, so that nothing blocks and nothing is lost.
TEST_F(MainWindowTest, EveryCommandOnAnOpenDatabaseDoesItsPart) {
    // Holds the three cards that stillOpen and the cleanup at the end of the loop expect; ideas,
    // journal and projects are their ids.
    CardFile cards(L"vorlen-commands-open.data");
    // Set by selectIdeasText or by the find-next preparation; effects that read the editor use
    // whichever handle was set last.
    HWND editor = nullptr;
    // The card selected just after Start, recorded anew in each case; IDB_NEXT is expected to
    // return to it.
    CardId shownFirst = 0;
    // An ASSERT inside a lambda returns only from the lambda. A failed reveal or select is
    // reported, but the case goes on.
    const auto select = [&](CardId id) { ASSERT_TRUE(window->GetCardTree().SelectItem(window->RevealCard(id))); };
    // Ideas shown and its whole text selected.
    const auto selectIdeasText = [&] {
        // Selecting Ideas in the tree makes its editor the active one, whose handle is then taken.
        select(cards.ideas);
        editor = window->GetTabs().GetActiveEditor()->GetEditor().GetHandle();
        // A range of 0 to -1 selects all the text, so the following command acts on the whole
        // card.
        SendMessageW(editor, EM_SETSEL, 0, -1);
    };
    // Reads the character format of the current selection. cbSize tells the rich edit control
    // which structure version it is given.
    const auto charFormat = [&] {
        CHARFORMAT2W format = {};
        format.cbSize = sizeof(format);
        SendMessageW(editor, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        return format;
    };
    // The numbering of the paragraph at the selection. PFN_BULLET marks a bullet list, and 2 is
    // PARAFORMAT2's value for Arabic numbers.
    const auto numbering = [&] {
        PARAFORMAT2 format = {};
        format.cbSize = sizeof(format);
        SendMessageW(editor, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
        return format.wNumbering;
    };
    // Maps the tree's selected item back to its card id.
    const auto selectedCard = [&] {
        return window->GetCardTree().GetCardId(window->GetCardTree().GetSelectedItem());
    };
    // Counts through the CardFile, apart from the tree's own GetCount.
    const auto cardCount = [&] { return cards.CardCount(); };
    // prepare runs after the file is open and the tree is focused, just before the command is
    // sent.
    struct Case {
        int id;
        std::function<void()> prepare;  // nullptr: nothing
        const wchar_t* message;         // nullptr: none
        std::function<bool()> effect;
    };
    const auto about = [&] { return prompts.aboutBoxes == 1; };
    // Three cards and an open database show that the command neither replaced, closed nor changed
    // the file.
    const auto stillOpen = [&] { return window->IsDatabaseOpen() && cardCount() == 3; };
    // Exactly one save dialog, of the new-database kind; the database stays open, as stillOpen
    // also checks.
    const auto askedNew = [&] { return prompts.saveKinds == std::vector<SavePathKind>{SavePathKind::NewDatabase}; };
    const auto askedOpen = [&] { return prompts.openKinds == std::vector<OpenPathKind>{OpenPathKind::OpenDatabase}; };
    // Replaces all of Ideas' text, so that saved can find the new words at the start of the stored
    // text.
    const auto typeAndSave = [&] {
        selectIdeasText();
        SendMessageW(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"Saved words"));
    };
    const auto saved = [&] {
        // "Saved words" is 11 characters long, so substr(0, 11) ignores whatever the stored text
        // holds after them.
        return cards.StoredText(cards.ideas).substr(0, 11) == L"Saved words" &&
               std::wstring(window->GetStatusBar().GetStatus().c_str()) == L"  Data saved successfully!";
    };
    // An open label edit control in the tree means a rename has begun.
    const auto renaming = [&] { return window->GetCardTree().GetEditControl() != nullptr; };
    const auto deleteAsked = [&] {
        // Asked once. Because the answer was No, the tree still holds items and the file still
        // holds all three cards.
        return prompts.deleteQuestions.size() == 1 && window->GetCardTree().GetCount() >= 2 && cardCount() == 3;
    };
    // The card shown first, then Ideas, then Journal give three history entries, with Journal the
    // current one.
    const auto historyOfThree = [&] {
        select(cards.ideas);
        select(cards.journal);
    };
    // Replaces the whole text with "typed", giving undo and redo one edit to act on.
    const auto typed = [&] {
        selectIdeasText();
        SendMessageW(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"typed"));
    };
    const auto text = [&] { return guitest::WindowText(editor); };
    // Each search starts one character past the last hit, so overlapping matches count too; after
    // a paste, "Ideas text" occurs 2 times.
    const auto occurrences = [&](const std::wstring& part) {
        const std::wstring all = text();
        int found = 0;
        for (size_t at = all.find(part); at != std::wstring::npos; at = all.find(part, at + 1)) ++found;
        return found;
    };
    const Case cases[] = {
        {IDM_NEW_DATABASE, nullptr, nullptr, [&] { return askedNew() && stillOpen(); }},
        {IDA_NEW_DATABASE, nullptr, nullptr, [&] { return askedNew() && stillOpen(); }},
        {IDM_OPEN_DATABASE, nullptr, nullptr, [&] { return askedOpen() && stillOpen(); }},
        {IDA_OPEN_DATABASE, nullptr, nullptr, [&] { return askedOpen() && stillOpen(); }},
        {IDM_SAVE, typeAndSave, nullptr, saved},
        {IDA_SAVE, typeAndSave, nullptr, saved},
        {IDM_CLOSE_DATABASE, nullptr, nullptr,
         [&] {
             // Both the closed state and the status text are checked, so a close that only changed
             // one of them fails.
             return !window->IsDatabaseOpen() &&
                    std::wstring(window->GetStatusBar().GetStatus().c_str()) == L"  Database closed!";
         }},
        {IDM_EXIT, nullptr, nullptr, [&] { return CloseIsQueued(window->GetHandle()); }},
        {IDM_SET_PASSWORD, nullptr, nullptr,
         [&] { return prompts.newPasswordQuestions == 1 && !isEncryptedFile(cards.Path().c_str()); }},
        {IDM_CHANGE_PASSWORD, nullptr, L"Database not encrypted!", [&] { return prompts.passwordChangeQuestions == 0; }},
        {IDM_REMOVE_PASSWORD, nullptr, nullptr, [&] { return !isEncryptedFile(cards.Path().c_str()); }},
        {IDM_HELP, nullptr, nullptr, [&] { return prompts.opened.size() == 1; }},
        {IDM_FEEDBACK, nullptr, nullptr, [&] { return prompts.opened.size() == 1; }},
        {IDM_ABOUT, nullptr, nullptr, about},
        {IDA_ABOUT, nullptr, nullptr, about},
        {IDS_ABOUT, nullptr, nullptr, about},
        {IDM_ADD_CARD, nullptr, nullptr, [&] { return cardCount() == 4; }},
        {IDM_DELETE_CARD, nullptr, nullptr, deleteAsked},
        {IDB_DELETE, nullptr, nullptr, deleteAsked},
        {IDM_DELETE_ALL_CARDS, nullptr, nullptr, [&] { return prompts.questions.size() == 1 && cardCount() == 3; }},
        {IDM_RENAME, nullptr, nullptr, renaming},
        {IDB_EDIT, nullptr, nullptr, renaming},
        {IDM_OPEN_IN_NEW_TAB,
         [&] { window->GetCardTree().SetDropTarget(window->RevealCard(cards.journal)); }, nullptr,
         [&] { return window->GetTabs().GetTabCount() == 2 && window->GetTabs().HasTab(cards.journal); }},
        {IDC_SEARCH_PANEL, nullptr, nullptr, [&] { return window->IsSearchPanelShown(); }},
        {IDA_FIND_NEXT,
         [&] {
             // The fixture cleanup leaves Ideas holding "Ideas text".
             select(cards.ideas);
             editor = window->GetTabs().GetActiveEditor()->GetEditor().GetHandle();
             // Upper-case "TEXT" must still match the lower-case word in the card.
             SetWindowTextW(window->GetSearchPanel().GetSearchBox(), L"TEXT");
         },
         nullptr,
         [&] {
             CHARRANGE found = {};
             SendMessageW(editor, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&found));
             // "Ideas " is 6 characters, so a hit on "text" spans 6 to 10. This also shows that
             // the search ignores case.
             return found.cpMin == 6 && found.cpMax == 10;
         }},
        {IDB_PREV, historyOfThree, nullptr, [&] { return selectedCard() == cards.ideas; }},
        {IDB_NEXT, historyOfThree, nullptr, [&] { return selectedCard() == shownFirst; }},
        {IDB_STYLE, nullptr, nullptr, [&] { return window->GetSettings().treeLines; }},
        {IDB_CUT, selectIdeasText, nullptr, [&] { return occurrences(L"Ideas") == 0; }},
        {IDB_PASTE,
         [&] {
             selectIdeasText();
             // WM_COPY puts the selected "Ideas text" on the clipboard.
             SendMessageW(editor, WM_COPY, 0, 0);
             // A range of -1 to -1 drops the selection and puts the caret at the end, so the paste
             // appends instead of replacing. The effect expects 2 copies.
             SendMessageW(editor, EM_SETSEL, -1, -1);
         },
         nullptr, [&] { return occurrences(L"Ideas text") == 2; }},
        {IDA_BOLD, selectIdeasText, nullptr, [&] { return (charFormat().dwEffects & CFE_BOLD) != 0; }},
        {IDA_ITALIC, selectIdeasText, nullptr, [&] { return (charFormat().dwEffects & CFE_ITALIC) != 0; }},
        {IDA_UNDERLINE, selectIdeasText, nullptr, [&] { return (charFormat().dwEffects & CFE_UNDERLINE) != 0; }},
        {IDM_COLOR_RED, selectIdeasText, nullptr, [&] { return charFormat().crTextColor == RGB(255, 0, 0); }},
        {IDM_BACK_CYAN, selectIdeasText, nullptr, [&] { return charFormat().crBackColor == RGB(0, 255, 255); }},
        {IDA_UNDO, typed, nullptr, [&] { return occurrences(L"Ideas text") == 1 && occurrences(L"typed") == 0; }},
        {IDA_REDO, [&] { typed(); SendMessageW(editor, EM_UNDO, 0, 0); }, nullptr,
         [&] { return occurrences(L"typed") == 1 && occurrences(L"Ideas") == 0; }},
        {IDA_CODE_STYLE, selectIdeasText, nullptr,
         [&] {
             CHARFORMAT2W format = {};
             format.cbSize = sizeof(format);
             // SCF_DEFAULT reads the control's default format, not the selection's, so the check
             // needs Consolas there.
             SendMessageW(editor, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
             return std::wstring(format.szFaceName) == L"Consolas";
         }},
        {IDA_BULLET_LIST, selectIdeasText, nullptr, [&] { return numbering() == PFN_BULLET; }},
        {IDA_NUMBERED_LIST, selectIdeasText, nullptr, [&] { return numbering() == 2; }},
        {IDA_WORD_WRAP, nullptr, nullptr, [&] { return !window->GetSettings().wordWrap; }},
        {IDS_ALWAYS_ON_TOP, nullptr, nullptr, [&] { return window->IsAlwaysOnTop(); }},
        {IDS_MINIMIZE_TO_TRAY, nullptr, nullptr, [&] { return window->IsIconInTray(); }},
        // Keys the program leaves alone.
        {IDA_ESCAPE, nullptr, nullptr, stillOpen},
        {IDA_CTRL_L, nullptr, nullptr, stillOpen},
    };
    // Each case opens the same file again, after the previous case's cleanup has put it back as it
    // was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        prompts = ScriptedPrompts();
        Start(cards.Path());
        // ASSERT stops the whole test here, because every later effect needs an open database.
        ASSERT_TRUE(window->IsDatabaseOpen());
        // Recorded before prepare, so historyOfThree starts from this card.
        shownFirst = selectedCard();
        // The tree has the focus, as after a click. The delete command acts on whatever holds the
        // focus, as DeleteOutsideTheTreeActsOnWhatHasTheFocus shows.
        SetFocus(window->GetCardTree().GetHandle());
        if (c.prepare) c.prepare();
        Command(c.id);
        if (c.message) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].caption, L"Message");
            EXPECT_EQ(prompts.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
        }
        EXPECT_TRUE(c.effect());
        window.reset();
        guitest::DrainQuit();
        // Each case starts from the same three cards and no remembered settings.
        DeleteFileW(settingsPath.c_str());
        // IDM_ADD_CARD leaves a fourth card. Rows with an id above 3 are deleted, keeping the
        // three fixture cards.
        if (cardCount() != 3) {
            CardDatabase database;
            database.openFile(cards.Path().c_str());
            database.execute("DELETE FROM tab WHERE id > 3");
        }
        {
            // Ideas' content is rewritten after every case, because cut, save, undo and the style
            // commands change it.
            CardDatabase database;
            database.openFile(cards.Path().c_str());
            // The RTF that later cases expect to show as "Ideas text".
            const char rtf[] = "{\\rtf1\\ansi Ideas text\\par}";
            kiln::qstd::QBuffer content;
            // sizeof counts the terminating null, so 1 is taken off to store only the RTF text.
            content.Append(rtf, sizeof(rtf) - 1);
            database.saveCardContent(L"Ideas text", content, cards.ideas);
        }
    }
}

// "Projects" with "Ideas" below it, which has "Detail" below it, and "Journal".
class CardCommandsTest : public MainWindowTest {
protected:
    // False when the tree cannot be made to hold all four cards.
    bool StartWithCards(const CardFile& cards) {
        {
            // Detail is added straight into the file under Ideas. The block ends before Start
            // opens the same file.
            CardDatabase database;
            database.openFile(cards.Path().c_str());
            detail = store::addCard(database, cards.ideas);
            store::renameCard(database, detail, L"Detail");
        }
        Start(cards.Path());
        // Every branch read.
        return window->RevealCard(detail) != nullptr;
    }

    // As a user clicks a card in the tree: selected, and the tree focused.
    bool SelectInTree(CardId id) {
        CardTreeView& tree = window->GetCardTree();
        // Revealing first expands the branches down to the card, so SelectItem gets a real item.
        if (!tree.SelectItem(window->RevealCard(id))) return false;
        SetFocus(tree.GetHandle());
        return true;
    }

    // Reads through its own CardDatabase, so it checks what the file holds, not what the tree
    // shows.
    bool Exists(const CardFile& cards, CardId id) {
        CardDatabase database;
        database.openFile(cards.Path().c_str());
        return store::cardExists(database, id);
    }

    // Set by StartWithCards; it stays 0 until then.
    CardId detail = 0;
};

TEST_F(CardCommandsTest, DeleteNamesTheCardAndCountsWhatLiesBelowIt) {
    CardFile cards(L"vorlen-commands-delete.data");
    ASSERT_TRUE(StartWithCards(cards));
    CardTreeView& tree = window->GetCardTree();
    ASSERT_TRUE(SelectInTree(cards.projects));

    // Refused: nothing goes.
    Command(IDM_DELETE_CARD);
    // With the prompts' default answer the card stays. The question names the card, and the count
    // of 2 covers Ideas and Detail below it.
    ASSERT_EQ(prompts.deleteQuestions.size(), 1u);
    EXPECT_EQ(prompts.deleteQuestions[0], L"Projects");
    EXPECT_EQ(prompts.deleteDescendants[0], 2u);
    EXPECT_EQ(tree.GetCount(), 4);
    EXPECT_TRUE(Exists(cards, cards.ideas));

    // From here the delete question is answered Yes; IDB_DELETE takes the same path as the menu
    // command.
    prompts.confirmDelete = true;
    Command(IDB_DELETE);
    // Projects, Ideas and Detail are gone from the tree, and only Journal is left.
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_FALSE(Exists(cards, cards.projects));
    EXPECT_FALSE(Exists(cards, cards.ideas));
    EXPECT_FALSE(Exists(cards, detail));
    EXPECT_TRUE(Exists(cards, cards.journal));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(CardCommandsTest, AFailedDeleteLeavesEveryCardInTheTree) {
    CardFile cards(L"vorlen-commands-delete-fails.data");
    ASSERT_TRUE(StartWithCards(cards));
    CardTreeView& tree = window->GetCardTree();
    ASSERT_TRUE(SelectInTree(cards.projects));
    prompts.confirmDelete = true;
    // The file refuses to lose "Detail", which goes first, below "Ideas".
    {
        CardDatabase other;
        other.openFile(cards.Path().c_str());
        // The trigger aborts only the delete of Detail's row, with the text 'kept'.
        const std::string trigger = "CREATE TRIGGER keep BEFORE DELETE ON tab WHEN old.id = " +
                                    std::to_string(detail) + " BEGIN SELECT RAISE(ABORT, 'kept'); END";
        other.execute(trigger.c_str());
    }
    Command(IDM_DELETE_CARD);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The error's text reaches the one message box shown.
    EXPECT_NE(prompts.messages[0].text.find(L"kept"), std::wstring::npos);
    // All four tree items remain, and Projects, whose own delete would have come after Detail's,
    // is still in the file.
    EXPECT_EQ(tree.GetCount(), 4);
    EXPECT_TRUE(Exists(cards, cards.projects));
    EXPECT_TRUE(Exists(cards, detail));
}

TEST_F(CardCommandsTest, DeleteOutsideTheTreeActsOnWhatHasTheFocus) {
    CardFile cards(L"vorlen-commands-delete-focus.data");
    ASSERT_TRUE(StartWithCards(cards));
    // In the search box a character goes, never a card.
    Command(IDC_SEARCH_PANEL);
    const HWND box = window->GetSearchPanel().GetSearchBox();
    SetWindowTextW(box, L"abc");
    SetFocus(box);
    // Caret at the start of "abc".
    SendMessageW(box, EM_SETSEL, 0, 0);
    // The command acts on the focused box and removes the character after the caret, giving "bc".
    Command(IDM_DELETE_CARD);
    wchar_t text[16] = {};
    GetWindowTextW(box, text, 16);
    EXPECT_STREQ(text, L"bc");
    EXPECT_TRUE(prompts.deleteQuestions.empty());
    EXPECT_EQ(window->GetCardTree().GetCount(), 4);
}

TEST_F(CardCommandsTest, DeleteAllAsksFirstAndEmptiesTheTreeAndTheFile) {
    CardFile cards(L"vorlen-commands-delete-all.data");
    ASSERT_TRUE(StartWithCards(cards));
    // Without answerYes the question is refused, so all four cards stay.
    Command(IDM_DELETE_ALL_CARDS);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].caption, L"Confirm Delete");
    EXPECT_EQ(prompts.questions[0].text, L"Are you sure you want to delete all items?");
    EXPECT_EQ(prompts.questions[0].icon, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(window->GetCardTree().GetCount(), 4);

    prompts.answerYes = true;
    // Answered Yes this time: the tree, the file and the editor all end up empty.
    Command(IDM_DELETE_ALL_CARDS);
    EXPECT_EQ(window->GetCardTree().GetCount(), 0);
    EXPECT_FALSE(Exists(cards, cards.journal));
    EXPECT_EQ(EditorText(), L"");
}

TEST_F(CardCommandsTest, StyleTogglesTheTreeLinesAndTheSetting) {
    CardFile cards(L"vorlen-commands-style.data");
    ASSERT_TRUE(StartWithCards(cards));
    const HWND tree = window->GetCardTree().GetHandle();
    const bool before = window->GetSettings().treeLines;
    Command(IDB_STYLE);
    EXPECT_NE(window->GetSettings().treeLines, before);
    // The TVS_HASLINES bit of the tree window's style must match the new setting.
    EXPECT_EQ((GetWindowLongPtrW(tree, GWL_STYLE) & TVS_HASLINES) != 0, !before);
    Command(IDB_STYLE);
    // A second toggle brings the style bit back to where it started.
    EXPECT_EQ((GetWindowLongPtrW(tree, GWL_STYLE) & TVS_HASLINES) != 0, before);
}

}  // namespace
}  // namespace apptest
