// A window's position, size and state and the values of its controls, kept as registry values
// (the [Registry] section of qev.ini) under "HKEY_CURRENT_USER\<key>\Position" and "...\Values".
//
// In: the window, the settings file, the key (default "Software\<application display name>\<window's
// object name>") and which parts are loaded and saved. Out: "Left", "Top", "Width", "Height" and
// "WindowState" ("NORMAL", "MINIMIZED", "MAXIMIZED"); one value per control named after it: a line
// or text edit its text, a check box or radio button "1" or "0", a list or combo box its index; a
// font choice its seven values ("_Name", "_Size", "_Color", "_Bold", "_Italic", "_Underline",
// "_StrikeOut"). A value never stored leaves the control as it is.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class QWidget;

namespace zul {

class IniFile;
class SettingsFile;

// A font a window lets the user choose (the font dialog's font), kept with the window's values.
class FontChoice : public QObject {
    Q_OBJECT

public:
    FontChoice(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }
    QFont font;
    QColor color = Qt::black;
};

class FormSettings {
public:
    FormSettings(QWidget& form, SettingsFile& settings) : form_(form), settings_(settings) {}

    bool savePosition = true;
    bool saveValues = false;
    bool loadValues = false;
    QString keyName;                 // empty: "Software\<application>\<form's object name>"
    QWidget* rootControl = nullptr;  // whose controls hold the values; none: the form

    QString key() const;
    void Load();
    // False with errorText when the settings file cannot be written.
    bool Save(QString* errorText = nullptr);

    void ReadControlValues(const IniFile& ini);
    void WriteControlValues(IniFile& ini) const;

    static Qt::WindowStates StrToWindowState(const QString& text);
    static QString WindowStateToStr(Qt::WindowStates state);

private:
    QWidget& form_;
    SettingsFile& settings_;
};

}  // namespace zul
