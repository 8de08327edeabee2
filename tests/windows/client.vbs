' The control from a script client: created by its ProgID beside the host's application, its
' layer assigned, its write-only property read, a bad layer assigned, and SafeString called on
' a variable. Arguments: the scene file, the layer's name.
Option Explicit
Dim app, vx, layer, x, s, r
Set app = CreateObject("Kestrane.Application")
app.LoadScene WScript.Arguments(0)
layer = app.FindLayer(WScript.Arguments(1))
Set vx = CreateObject("DIVuravoduvaVidiz.VXSearch")
vx.LayerID = CStr(layer)
WScript.Echo "assigned; the host draws again: " & app.RenderFrame()

On Error Resume Next
x = vx.LayerID
WScript.Echo "read: " & Err.Number & " | " & Err.Description
Err.Clear
vx.LayerID = "abc"
WScript.Echo "abc: " & Err.Number & " | " & Err.Description & " | " & Err.Source
Err.Clear
On Error Goto 0
WScript.Echo "after the failure the host draws again: " & app.RenderFrame()

s = "O'Neil ""Q"""
r = vx.SafeString(s)
WScript.Echo "result: " & r
WScript.Echo "variable: " & s
