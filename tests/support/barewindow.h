#pragma once

#include "ui/root/windowcontext.h"
#include "ui/state/windowservices.h"

#include <QTemporaryDir>
#include <memory>

// One window's user interface context with no service and no shell behind
// it, its local settings in a folder of its own: enough for the views'
// arithmetic and gestures, which send nothing until an edit is made.
class BareWindow
{
public:
    BareWindow()
    {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        m_context = std::make_unique<orvalo::ui::WindowContext>(
            orvalo::ui::WindowContext::Window{QStringLiteral("/calendar"), {}, {}, {}});
    }

    orvalo::ui::WindowContext &context() { return *m_context; }
    orvalo::ui::WindowServices &services() { return *m_context->windowServices(); }

private:
    QTemporaryDir m_data;
    std::unique_ptr<orvalo::ui::WindowContext> m_context;
};
