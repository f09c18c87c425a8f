/*
 * Holds the naming and layout rules that the toolbar code applies, free of any widget. Names pass
 * through three forms: the toolbar's name with a plain caption inside the program, "File" in place
 * of "General" in the settings, and letters and digits alone for icon files. The remaining
 * functions decide on separators and row breaks from plain lists, and turn shortcuts into text and
 * back.
 */
#include "ToolbarSettings.h"

namespace zul {

namespace {

// Visibility of a toolbar or button without a stored setting. The names use the "General" form and
// must match what ToolbarButtonName produces, apart from case; a name missing here starts hidden.
struct DefaultItem {
    const char* name;
    bool visible;
};

// clang-format off
const DefaultItem kDefaults[] = {
    {"Compile", true}, {"Compile Compile", true}, {"Compiler-Select", true}, {"Debug", true},
    {"Debug Enable Debugger", true}, {"Edit", true}, {"Edit Copy", true}, {"Edit Cut", true}, {"Edit Find", true},
    {"Edit Indent selection", true}, {"Edit Next", true}, {"Edit Paste", true}, {"Edit Replace", true},
    {"Edit Undo", true}, {"General", true}, {"General Close", true}, {"General Close All", true},
    {"General New", true}, {"General Open", true}, {"General Print", true}, {"General Save", true},
    {"General Save All", true}, {"Help", true}, {"Help Index", true}, {"Project", true},
    {"Project Close Project", true}, {"Project Open", true}, {"Project Open All Files", true}, {"View", true},
    {"View C/ASM List", true}, {"View Data Sheet", true}, {"View Symbol Map", true},
    {"Debug Halt Program", false}, {"Debug Reset", false}, {"Debug Run", false}, {"Debug Run to cursor", false},
    {"Debug Single Step", false}, {"Debug Snapshot", false}, {"Debug Step Over", false},
    {"Edit Copy from file", false}, {"Edit Match Brace", false}, {"Edit Match Brace Extended", false},
    {"Edit Next Window", false}, {"Edit Paste to file", false}, {"Edit Previous Window", false},
    {"Edit Select All", false}, {"General eXit", false}, {"General Printer Setup", false},
    {"General Save As", false}, {"Help Contents", false}, {"Project Find text in project", false},
    {"Project Include Dirs...", false}, {"Project Print All files", false}, {"View Binary File", false},
    {"View Call Tree", false}, {"View COD Debug File", false}, {"View COFF Debug File", false},
    {"View Statistics", false}, {"View Valid Fuses", false}, {"View Valid Interrupts", false},
};
// clang-format on
static_assert(std::size(kDefaults) == 60);

// Two characters, a backslash and a "t", not a tab character. Stored shortcut lists are joined and
// split by it, so changing it breaks reading existing settings.
const QString kTab = QStringLiteral("\\t");

}  // namespace

// The order counts: toolbars are built and laid out by default in this sequence.
const QStringList& ToolbarNames() {
    static const QStringList names{
        QStringLiteral("General"),         QStringLiteral("Project"), QStringLiteral("Edit"),
        QStringLiteral("Compiler-Select"), QStringLiteral("Compile"), QStringLiteral("View"),
        QStringLiteral("Tools"),           QStringLiteral("Debug"),   QStringLiteral("Help")};
    return names;
}

bool DefaultToolbarVisible(const QString& name) {
    QString lookup = name;
    // Accepts the stored form as well: "File Open" is looked up as "General Open".
    if (lookup.startsWith(QLatin1String("File"), Qt::CaseInsensitive))
        lookup = QStringLiteral("General") + lookup.mid(4);
    for (const DefaultItem& item : kDefaults)
        if (lookup.compare(QLatin1String(item.name), Qt::CaseInsensitive) == 0) return item.visible;
    return false;
}

QString StoredToolbarName(const QString& name) {
    // Replaces the seven letters of "General" and keeps the rest, so "General Save All" is stored
    // as "File Save All".
    if (name.startsWith(QLatin1String("General"))) return QStringLiteral("File") + name.mid(7);
    return name;
}

QString PlainCaption(const QString& caption) { return QString(caption).remove(QLatin1Char('&')); }

QString ToolbarButtonName(const QString& toolbar, const QString& caption) {
    return toolbar + QLatin1Char(' ') + PlainCaption(caption);
}

QString ToolbarIconPath(const QString& buttonName) {
    QString file;
    // Spaces and punctuation drop out: "View C/ASM List" gives ViewCASMList.svg.
    for (const QChar c : buttonName)
        if (c.isLetterOrNumber()) file += c;
    return QStringLiteral(":/icons/toolbar/%1.svg").arg(file);
}

QString CommandKey(const QString& category, const QString& caption) {
    return PlainCaption(category) + QLatin1Char(' ') + PlainCaption(caption);
}

bool IsListedCommand(const QString& text) {
    const QString plain = PlainCaption(text);
    // Rejects captions that begin with a digit, such as numbered menu entries; a digit further on,
    // as in "Goto Bookmark 0", passes.
    return !plain.isEmpty() && plain != QLatin1String("-") && !plain.front().isDigit();
}

QString ShortcutsText(const QList<QKeySequence>& keys) {
    QStringList parts;
    for (const QKeySequence& key : keys) parts << key.toString(QKeySequence::PortableText);
    return parts.join(kTab);
}

QList<QKeySequence> ParseShortcutsText(const QString& text) {
    QList<QKeySequence> keys;
    // Splitting an empty text still yields one part, so the result would hold one empty key
    // sequence; LoadKeyAssignments therefore tests for an empty value first.
    for (const QString& part : text.split(kTab)) keys << QKeySequence::fromString(part, QKeySequence::PortableText);
    return keys;
}

// A separator shows only with a visible button somewhere after it and one since the last shown
// separator. With A, separator, hidden B, separator, C, the first is shown and the second is not,
// as nothing visible stands between them.
std::vector<bool> ShownSeparators(const std::vector<ToolbarSlot>& items) {
    std::vector<bool> shown(items.size(), false);
    bool buttonBefore = false;  // a visible button since the last shown separator
    for (size_t k = 0; k < items.size(); ++k) {
        if (!items[k].separator) {
            buttonBefore = buttonBefore || items[k].visible;
            continue;
        }
        bool buttonAfter = false;
        for (size_t j = k + 1; j < items.size() && !buttonAfter; ++j)
            buttonAfter = !items[j].separator && items[j].visible;
        if (buttonBefore && buttonAfter) {
            shown[k] = true;
            buttonBefore = false;
        }
    }
    return shown;
}

// The widths must have one entry per name. With a client width of 800 the limit is 725: after a
// toolbar of 400, one of 325 reaches it and starts a new row, while one of 324 still fits.
std::vector<bool> DefaultRowBreaks(const QStringList& names, const std::vector<int>& widths, int clientWidth) {
    std::vector<bool> breaks(size_t(names.size()), false);
    int left = 0;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const int width = widths[size_t(k)];
        if (names[k] == QLatin1String("Edit") || (left > 0 && left + width >= clientWidth - 75)) {
            // The first toolbar gets no break, since it already starts a row.
            breaks[size_t(k)] = k > 0;
            left = 0;
        }
        left += width;
    }
    return breaks;
}

}  // namespace zul
