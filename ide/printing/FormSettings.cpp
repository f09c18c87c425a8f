/*
 * Moves a window's geometry, window state and control values between the live widgets and string
 * entries of the settings file. Load reads the file once and applies the parts that are switched
 * on; Save collects the same parts inside one update of the file. Both build entry names from
 * key(), a "Position" or "Values" part and a value name, so a value is found again only while the
 * key and the object names stay the same. Controls are matched by class and object name, and font
 * choices, which are no widgets, go through a pass of their own.
 */
#include "FormSettings.h"

#include "QtColors.h"
#include "Registry.h"
#include "SettingsFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QWidget>

namespace zul {

namespace {

constexpr const char* kRoot = "HKEY_CURRENT_USER";

// Gives nullopt only when the entry is missing; a stored empty text comes back as an empty string,
// so callers can tell "never saved" from "saved empty".
std::optional<QString> ReadValue(const IniFile& ini, const QString& key, const QString& sub, const QString& name) {
    const std::string entry =
        RegistryEntryName(kRoot, (key + QLatin1Char('\\') + sub).toStdString(), name.toStdString());
    if (auto value = ini.find("Registry", entry)) return QString::fromStdString(*value);
    return std::nullopt;
}

// Builds the path as ReadValue does, with the same root and key\sub. The two must change together,
// or stored values are no longer found.
void WriteValue(IniFile& ini, const QString& key, const QString& sub, const QString& name, const QString& value) {
    WriteRegistryString(ini, kRoot, (key + QLatin1Char('\\') + sub).toStdString(), name.toStdString(),
                        value.toStdString());
}

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// Worked out anew on each call, so a change of keyName, the display name or the form's object name
// between Save and Load makes Load look under another key.
QString FormSettings::key() const {
    if (!keyName.isEmpty()) return keyName;
    return QStringLiteral("Software\\") + QApplication::applicationDisplayName() + QLatin1Char('\\') +
           form_.objectName();
}

// Case does not matter, and unknown text, the "Normal" default of Load included, gives a normal
// window.
Qt::WindowStates FormSettings::StrToWindowState(const QString& text) {
    const QString upper = text.toUpper();
    if (upper == QLatin1String("MINIMIZED")) return Qt::WindowMinimized;
    if (upper == QLatin1String("MAXIMIZED")) return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

// Minimized is tested first, so a window with both flags is stored as "MINIMIZED"; a state with
// neither flag, such as full screen, is stored as "NORMAL".
QString FormSettings::WindowStateToStr(Qt::WindowStates state) {
    if (state & Qt::WindowMinimized) return QStringLiteral("MINIMIZED");
    if (state & Qt::WindowMaximized) return QStringLiteral("MAXIMIZED");
    return QStringLiteral("NORMAL");
}

void FormSettings::Load() {
    const IniFile ini = settings_.read();
    const QString k = key();
    if (savePosition) {
        // A missing entry becomes an empty string, which toInt refuses just as it refuses text
        // that is no number, so both cases keep the current value.
        const auto number = [&](const char* name, int current) {
            bool ok = false;
            const int value =
                ReadValue(ini, k, QStringLiteral("Position"), QLatin1String(name)).value_or(QString()).toInt(&ok);
            return ok ? value : current;
        };
        // Taken before the move, so each missing number falls back to the geometry the window had
        // on entry.
        const QRect now = form_.geometry();
        form_.move(number("Left", now.x()), number("Top", now.y()));
        form_.resize(number("Width", now.width()), number("Height", now.height()));
        // Comes after move and resize, so the stored rectangle is in place before the window is
        // minimized or maximized.
        form_.setWindowState(
            StrToWindowState(ReadValue(ini, k, QStringLiteral("Position"), QStringLiteral("WindowState"))
                                 .value_or(QStringLiteral("Normal"))));
    }
    if (loadValues) ReadControlValues(ini);
}

// The entries are written inside the update callback, and its result decides the return value.
// errorText may be null and is touched only on failure.
bool FormSettings::Save(QString* errorText) {
    std::string error;
    const bool ok = settings_.update(
        [this](IniFile& ini) {
            const QString k = key();
            const QString position = QStringLiteral("Position");
            if (savePosition) {
                // A minimized or maximized window leaves the stored rectangle alone. Saved once at
                // 510 by 443 and later maximized, it keeps 510 by 443 beside "MAXIMIZED", and Load
                // gets both.
                if (!(form_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
                    const QRect now = form_.geometry();
                    WriteValue(ini, k, position, QStringLiteral("Left"), QString::number(now.x()));
                    WriteValue(ini, k, position, QStringLiteral("Top"), QString::number(now.y()));
                    WriteValue(ini, k, position, QStringLiteral("Width"), QString::number(now.width()));
                    WriteValue(ini, k, position, QStringLiteral("Height"), QString::number(now.height()));
                }
                WriteValue(ini, k, position, QStringLiteral("WindowState"), WindowStateToStr(form_.windowState()));
            }
            if (saveValues) WriteControlValues(ini);
        },
        &error);
    if (!ok && errorText) *errorText = QString::fromStdString(error);
    return ok;
}

void FormSettings::ReadControlValues(const IniFile& ini) {
    QWidget* root = rootControl ? rootControl : &form_;
    const QString k = key();
    const QString values = QStringLiteral("Values");
    // Searches all levels below the root, but not the root widget itself.
    for (QWidget* control : root->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty()) continue;
        const std::optional<QString> value = ReadValue(ini, k, values, name);
        if (!value) continue;
        // Text that is no number counts as 0: unchecked, or the first row. Qt does not let the
        // checked button of an exclusive group be unchecked, so a stored "0" has no effect there;
        // the switch comes when its sibling stored as "1" is checked.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(*value);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            memo->setPlainText(*value);
        else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
            static_cast<QAbstractButton*>(control)->setChecked(value->toInt() != 0);
        else if (auto* list = qobject_cast<QListWidget*>(control))
            list->setCurrentRow(value->toInt());
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setCurrentIndex(value->toInt());
    }
    for (FontChoice* choice : root->findChildren<FontChoice*>()) {
        const QString name = choice->objectName();
        const auto read = [&](const char* suffix) { return ReadValue(ini, k, values, name + QLatin1String(suffix)); };
        if (auto v = read("_Name")) choice->font.setFamily(*v);
        // The size test is needed because a font set in pixels reports a point size of -1, which
        // WriteControlValues stores as it is and setPointSize does not accept.
        if (auto v = read("_Size"); v && v->toInt() > 0) choice->font.setPointSize(v->toInt());
        // Read as 64 bits because toInt fails above 2147483647 and would turn such a color into 0.
        if (auto v = read("_Color")) choice->color = ToQColor(uint32_t(v->toLongLong()));
        if (auto v = read("_Bold")) choice->font.setBold(v->toInt() != 0);
        if (auto v = read("_Italic")) choice->font.setItalic(v->toInt() != 0);
        if (auto v = read("_Underline")) choice->font.setUnderline(v->toInt() != 0);
        if (auto v = read("_StrikeOut")) choice->font.setStrikeOut(v->toInt() != 0);
    }
}

void FormSettings::WriteControlValues(IniFile& ini) const {
    QWidget* root = rootControl ? rootControl : &form_;
    const QString k = key();
    const QString values = QStringLiteral("Values");
    for (QWidget* control : root->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        // Names starting with "qt_" belong to Qt's inner widgets, such as the viewport of a scroll
        // area. ReadControlValues needs no such test, as it finds nothing stored for them.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // The combo box is stored by its index under its own name, so its edit field is left
            // out.
            if (qobject_cast<QComboBox*>(control->parentWidget())) continue;  // a combo box's own edit
            WriteValue(ini, k, values, name, edit->text());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            WriteValue(ini, k, values, name, memo->toPlainText());
        } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
            WriteValue(ini, k, values, name, Flag(static_cast<QAbstractButton*>(control)->isChecked()));
        } else if (auto* list = qobject_cast<QListWidget*>(control)) {
            // Without a current row this is -1, which setCurrentRow takes back as no selection;
            // the combo box index below works the same way.
            WriteValue(ini, k, values, name, QString::number(list->currentRow()));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            WriteValue(ini, k, values, name, QString::number(combo->currentIndex()));
        }
    }
    for (FontChoice* choice : root->findChildren<FontChoice*>()) {
        const QString name = choice->objectName();
        // Joins the choice's name and the suffix, for example "HeaderFontDialog" and "_Bold" to
        // "HeaderFontDialog_Bold". The suffixes have to match those in ReadControlValues.
        const auto write = [&](const char* suffix, const QString& value) {
            WriteValue(ini, k, values, name + QLatin1String(suffix), value);
        };
        write("_Name", choice->font.family());
        write("_Size", QString::number(choice->font.pointSize()));
        write("_Color", QString::number(FromQColor(choice->color)));
        write("_Bold", Flag(choice->font.bold()));
        write("_Italic", Flag(choice->font.italic()));
        write("_Underline", Flag(choice->font.underline()));
        write("_StrikeOut", Flag(choice->font.strikeOut()));
    }
}

}  // namespace zul
