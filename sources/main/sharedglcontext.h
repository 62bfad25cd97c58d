#pragma once

namespace Quor::Ferlo {

// The OpenGL context every other context of the process shares with (the
// dashboards' web view shares the window's through it). Qt makes it inside
// the application object's constructor when Qt::AA_ShareOpenGLContexts is
// set; making a first context loads the OpenGL driver, which on a software
// renderer is a large part of the time to the first frame. Made here on a
// thread of its own, the driver loads while the settings and the shell are
// read; the context is handed to Qt before the window is made.
namespace SharedGlContext {

// Starts making the context. The application object exists; once a process.
void start();

// Waits for the context and makes it the process's shared one. Nothing when
// start() was not called or the context is installed already.
void install();

// The context goes, after the windows and before the application object.
void release();

// start() at construction, release() at destruction: the application
// object's first member, so that the making begins as soon as the platform
// is up and the context goes after everything that drew with it.
struct Scope
{
    Scope() { start(); }
    ~Scope() { release(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace SharedGlContext

} // namespace Quor::Ferlo
