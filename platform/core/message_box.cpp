#include "platform/core/message_box.h"

#include "platform/core/log.h"
#include "platform/core/process.h"

#include <cstdio>
#include <mutex>

#ifdef MT_HAVE_SDL2
#include <SDL.h>
#endif

namespace plat {

namespace {

const char* kind_word(MessageKind kind) {
    switch (kind) {
    case MessageKind::error: return "error";
    case MessageKind::warning: return "warning";
    case MessageKind::information: return "information";
    }
    return "message";
}

std::mutex g_hook_mutex;
MessageBoxHook g_hook;

void to_stderr(const char* title, const char* text, MessageKind kind) {
    std::fprintf(stderr, "[%s] %s: %s\n", kind_word(kind), title, text);
    std::fflush(stderr);
}

} // namespace

bool message_box(const char* title, const char* text, MessageKind kind) {
    if (!title) title = "";
    if (!text) text = "";
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hook_mutex);
        hook = g_hook;
    }
    if (hook) {
        hook(title, text, kind);
        return true;
    }
#ifdef MT_HAVE_SDL2
    if (backend() == Backend::sdl) {
        Uint32 flags = kind == MessageKind::error     ? SDL_MESSAGEBOX_ERROR
                       : kind == MessageKind::warning ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, title, text, nullptr) == 0) return true;
        log_line("\nplat::message_box: no box could be shown (%s)", SDL_GetError());
    }
#endif
    to_stderr(title, text, kind);
    return false;
}

void set_message_box_hook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    g_hook = std::move(hook);
}

} // namespace plat
