#pragma once

#include <QObject>

class QAction;

// The composition root: constructing it creates every module in the program's fixed order.
class TModule : public QObject {
    Q_OBJECT

public:
    TModule();

    // The separator after which the tools' buttons stand on the Standard toolbar.
    QAction* ToolbarSeparator() const { return FToolbarSeparator; }

private:
    void CreateModel();

    QAction* FToolbarSeparator = nullptr;
};

extern TModule* Module;

// The product's name and version text.
inline constexpr const char* kProductName = "Lumivex";
inline constexpr const char* kProductVersion = "3.1";
// Where the about box and the desktop's software centre send people (the project's address
// until it has a domain of its own).
inline constexpr const char* kProductWebsite = "https://lumivex.example.org/";
inline constexpr const char* kProductSupport = "https://lumivex.example.org/support";
