#pragma once
// The engine's public interface, one header per concept:
//
//   base/      Value (dynamic values), Geometry (Vec2, Size, Rect, Affine), Color,
//              Clock (system and virtual time), Log (debug lines and sinks)
//   scene/     Director (frame loop, scenes, design resolution), Node, Scene,
//              Layer and ColorLayer, Sprite and SpriteFrame, Label, Menu and
//              MenuItem, ScrollView, RenderTexture, Texture and TextureCache, Canvas
//   action/    Action and the action factories (delay, fades, scale, move,
//              sequence, spawn, repeat, call, remove, frame animation)
//   event/     Touch and keyboard listeners and the EventDispatcher
//   physics/   PhysicsWorld, PhysicsBody, PhysicsMaterial, contacts (over Box2D)
//   io/        FileUtils (search paths, writable directory, atomic writes),
//              PropertyList (XML plist read/write), UserDefaults, ArrivingFiles
//              (files that come after the start: the page's later data)
//   audio/     AudioEngine: music and effects (SDL2_mixer or silent)
//   net/       HttpClient, HttpRequest, HttpResponse (libcurl on a worker thread,
//              or file:// only in the WebAssembly build)
//   platform/  Platform (sdl and headless backends), Application, languages

#include "engine/action/Action.h"
#include "engine/audio/Audio.h"
#include "engine/base/Clock.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/event/Events.h"
#include "engine/io/ArrivingFiles.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PropertyList.h"
#include "engine/io/UserDefaults.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
