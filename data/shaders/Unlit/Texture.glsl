// The main texture with its scale and offset, tinted by the colour, the vertex colours
// and the renderer's tint.
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 2) in vec4 vdn_Color;
layout(location = 3) in vec2 vdn_Uv0;
layout(location = 6) in vec4 vdn_Tint;
// Drawn instanced, each piece brings its own placement.
#ifdef VDN_INSTANCED
layout(location = 7) in mat4 vdn_ObjectToWorld;
#else
uniform mat4 vdn_ObjectToWorld;
#endif
uniform mat4 vdn_MatrixVP;
uniform vec4 _MainTex_ST;
out vec4 vertexColor;
out vec2 uv;
void main() {
  vertexColor = vdn_Color * vdn_Tint;
  uv = vdn_Uv0 * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec4 vertexColor;
in vec2 uv;
out vec4 fragColor;
void main() {
  fragColor = texture(_MainTex, uv) * _Color * vertexColor;
#ifdef VDN_CUTOUT
  // What is clear in the picture neither shows nor hides what lies behind.
  if (fragColor.a < 0.05) discard;
#endif
}
#endif
