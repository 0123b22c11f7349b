// A picture on a model (a resource's sign and icon): the main texture with its scale
// and offset, tinted by the colour, cut out where it is transparent.
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 3) in vec2 vdn_Uv0;
uniform mat4 vdn_ObjectToWorld;
uniform mat4 vdn_MatrixVP;
uniform vec4 _MainTex_ST;
out vec2 uv;
void main() {
  uv = vdn_Uv0 * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, uv) * _Color;
  if (c.a < 0.5) discard;
  fragColor = vec4(c.rgb, 1.0);
}
#endif
