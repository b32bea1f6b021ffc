/*
 * Asks a Wayland compositor, through xdg_activation_v1, to activate a window.
 * requestDesktopActivation takes Qt's wl_display and the window's surface, has activationFor bind
 * the activation global on a private event queue, then activates with the launcher's token or with
 * one that ownToken requests. On another platform, or in a build without QAV_WAYLAND_ACTIVATION,
 * it returns None and sends nothing. The binding sits in function-local statics and is set up on
 * the first call only.
 */
#include "widgets/windowactivation.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef QAV_WAYLAND_ACTIVATION
#include "xdg-activation-v1-client-protocol.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <cstring>
#endif

namespace qav {

#ifdef QAV_WAYLAND_ACTIVATION
namespace {

// The activation global on Qt's own connection, bound once on a queue of our own, so its
// events never mix with Qt's and a round trip here dispatches nothing of Qt's.
struct Activation {
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    xdg_activation_v1 *manager = nullptr;
};

void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *activation = static_cast<Activation *>(data);
    // Only the first matching global is bound, at version 1.
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !activation->manager)
        activation->manager =
            static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void onGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

// Null where the compositor offers no activation protocol.
Activation *activationFor(wl_display *display)
{
    static Activation activation;
    static bool looked = false;
    // The lookup runs once: later calls return the stored binding only for the same display, and
    // null for every call if the first lookup failed.
    if (looked)
        return activation.display == display && activation.manager ? &activation : nullptr;
    looked = true;
    activation.display = display;
    activation.queue = wl_display_create_queue(display);
    if (!activation.queue)
        return nullptr;
    // The registry is created through a wrapper set to the private queue, so its global events
    // arrive there and not on Qt's queue; the wrapper is freed at once, while the registry keeps
    // the queue.
    auto *wrapped = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!wrapped)
        return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapped), activation.queue);
    wl_registry *registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    if (!registry)
        return nullptr;
    wl_registry_add_listener(registry, &kRegistryListener, &activation);
    // One round trip on the private queue delivers the advertised globals to onGlobal; the
    // registry is then no longer needed, and the bound manager outlives it.
    wl_display_roundtrip_queue(display, activation.queue);
    wl_registry_destroy(registry);
    return activation.manager ? &activation : nullptr;
}

void onTokenDone(void *data, xdg_activation_token_v1 *, const char *token)
{
    *static_cast<QByteArray *>(data) = QByteArray(token);
}

const xdg_activation_token_v1_listener kTokenListener = {onTokenDone};

// A token for this program's own request; empty when the compositor gave none.
QByteArray ownToken(Activation &activation, wl_surface *surface)
{
    xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(activation.manager);
    if (!request)
        return {};
    QByteArray token;
    // `token` lives on this stack frame, so the request is destroyed before returning and no later
    // done event can reach it.
    xdg_activation_token_v1_add_listener(request, &kTokenListener, &token);
    const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
    if (!appId.isEmpty())
        xdg_activation_token_v1_set_app_id(request, appId.constData());
    xdg_activation_token_v1_set_surface(request, surface);
    xdg_activation_token_v1_commit(request);
    // The compositor answers the commit at once; a few round trips are plenty.
    for (int i = 0; i < 3 && token.isEmpty(); ++i) {
        // A negative result means the connection failed, so waiting longer would not help.
        if (wl_display_roundtrip_queue(activation.display, activation.queue) < 0)
            break;
    }
    xdg_activation_token_v1_destroy(request);
    return token;
}

} // namespace
#endif

DesktopActivation requestDesktopActivation(QWindow *window, const QByteArray &launchToken)
{
#ifdef QAV_WAYLAND_ACTIVATION
    // Qt's Wayland platform names all start with "wayland".
    if (!window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return DesktopActivation::None;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native || !window->handle())
        return DesktopActivation::None;
    auto *display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    auto *surface = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
    if (!display || !surface)
        return DesktopActivation::None;
    Activation *activation = activationFor(display);
    if (!activation)
        return DesktopActivation::None;
    // A non-empty launch token takes precedence; only without one is a fresh token requested for
    // this surface.
    const bool launched = !launchToken.isEmpty();
    const QByteArray token = launched ? launchToken : ownToken(*activation, surface);
    if (token.isEmpty())
        return DesktopActivation::None;
    xdg_activation_v1_activate(activation->manager, token.constData(), surface);
    // No round trip follows, so the flush sends the activate request now instead of leaving it
    // queued.
    wl_display_flush(display);
    return launched ? DesktopActivation::LaunchToken : DesktopActivation::OwnToken;
#else
    Q_UNUSED(window);
    Q_UNUSED(launchToken);
    return DesktopActivation::None;
#endif
}

} // namespace qav
