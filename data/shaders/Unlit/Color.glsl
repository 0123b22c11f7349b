// One flat colour, tinted by the mesh's vertex colours where it has them (white where
// it has none).
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 2) in vec4 vdn_Color;
// Drawn instanced, each piece brings its own placement.
#ifdef VDN_INSTANCED
layout(location = 7) in mat4 vdn_ObjectToWorld;
#else
uniform mat4 vdn_ObjectToWorld;
#endif
uniform mat4 vdn_MatrixVP;
out vec4 vertexColor;
void main() {
  vertexColor = vdn_Color;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
in vec4 vertexColor;
out vec4 fragColor;
void main() { fragColor = _Color * vertexColor; }
#endif
