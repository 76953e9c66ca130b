// Identifiers of the test classes, shared by the tests and the test servers.
#pragma once

#include "Com/Guid.h"

// Served by the ComTestServer executable as a local server.
constexpr CLSID CLSID_ComTestServer = {0x5B1C6F0E, 0x3F7A, 0x4C1D, {0x9E, 0x57, 0x6A, 0x1B, 0x2C, 0x3D, 0x4E, 0x01}};
constexpr const char16_t* ProgID_ComTestServer = u"Calvex.ComTestServer.1";

// Made by the ComTestInproc module as an in-process server.
constexpr CLSID CLSID_ComTestInproc = {0x5B1C6F0E, 0x3F7A, 0x4C1D, {0x9E, 0x57, 0x6A, 0x1B, 0x2C, 0x3D, 0x4E, 0x02}};

// Interfaces the server's children answer with a second IDispatch of theirs
// (a pointer other than their own IDispatch): the server declares the first
// a dispatch interface, the second not.
constexpr IID IID_ComTestDeclaredFace = {0x5B1C6F0E, 0x3F7A, 0x4C1D, {0x9E, 0x57, 0x6A, 0x1B, 0x2C, 0x3D, 0x4E, 0x10}};
constexpr IID IID_ComTestUndeclaredFace = {
        0x5B1C6F0E, 0x3F7A, 0x4C1D, {0x9E, 0x57, 0x6A, 0x1B, 0x2C, 0x3D, 0x4E, 0x11}};

// Dispatch ids of the local test server's object.
enum TTestServerMember {
    TSM_Join = 1,
    TSM_Fail = 2,
    TSM_Raise = 3,
    TSM_Echo = 4,
    TSM_Flag = 5,
    // Calls Take(text) on the object given and returns its answer.
    TSM_CallBack = 6,
    // Keeps the object given; CallKept(text) calls Take on it; Drop lets it go.
    TSM_Keep = 7,
    TSM_CallKept = 8,
    TSM_Drop = 9,
    // A new object of the server (its Name is "child"); IsMine tells whether
    // an object is one the server gave.
    TSM_Give = 10,
    TSM_IsMine = 11,
};
