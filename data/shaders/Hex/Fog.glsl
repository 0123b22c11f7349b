// The fog of war: the drifting cloud texture (scale and offset "_MainTex_ST"), as
// opaque as the vertex colour's alpha, so cleared cells show through and the edges
// toward hidden ones fade.
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 2) in vec4 vdn_Color;
layout(location = 3) in vec2 vdn_Uv0;
uniform mat4 vdn_ObjectToWorld;
uniform mat4 vdn_MatrixVP;
uniform vec4 _MainTex_ST;
out vec2 uv;
out float opacity;
void main() {
  uv = vdn_Uv0 * _MainTex_ST.xy + _MainTex_ST.zw;
  opacity = vdn_Color.a;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 uv;
in float opacity;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  // Over cleared cells nothing would show: skip the texture and the blend there.
  if (opacity < 0.004) discard;
  vec3 clouds = texture(_MainTex, uv).rgb * _Color.rgb;
  fragColor = vec4(clouds, opacity);
}
#endif
