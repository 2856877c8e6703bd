#include "app/Model.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"

TModule* Module = nullptr;

TModule::TModule() {
    Module = this;
    CreateModel();
}

void TModule::CreateModel() {
    // Modules join here in their fixed order as they are built: the graphics editor (which
    // creates the main window), system information, printing, help, demonstrations, the
    // demonstration editor, the about box, the tool panel, then the tools. Until the editor
    // exists the main window is created directly, as the first form.
    GXApplication->CreateForm(MainForm);
    GXApplication->SetOnTitleChange(GXMethod<&TMainForm::UpdateCaption>(MainForm));

    GXApplication->SetTitle(QString::fromLatin1(kProductName));
    GXApplication->SetVersionText(QString::fromLatin1(kProductVersion));
}
