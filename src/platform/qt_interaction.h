/*
 * Declares the Qt widget backend of Interaction, overriding every question and dialog plus the
 * documents folder and the busy cursor, while canAsk keeps the base class's true. An instance
 * takes effect once installed with setInteraction, after which interaction() and BusyCursor reach
 * it.
 */
#pragma once
#include "platform/interaction.h"

namespace vx::platform {

// Message boxes and file dialogs as Qt widgets, owned by the application's active window.
class QtInteraction : public Interaction {
  public:
    int messageBox(const std::string& message, const std::string& title, unsigned flags) override;
    int choose(const std::string& message, const std::string& title,
               const std::vector<std::string>& buttons) override;
    std::optional<std::string> openFileName(const std::string& title, const std::vector<FileFilter>& filters,
                                            const std::string& initialDir) override;
    std::optional<std::string> saveFileName(const std::string& title, const std::vector<FileFilter>& filters,
                                            const std::string& suggestedPath) override;
    std::string documentsFolder() const override;
    void beginBusy() override;
    void endBusy() override;
};

} // namespace vx::platform
